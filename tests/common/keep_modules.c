// Preloaded, after the ASan runtime, into the sanitizer build's quiz where it runs on a Wayland
// compositor: keeps every library that is closed mapped until the process ends. Qt's Wayland
// client loads Mesa's EGL there, and with it the software driver swrast_dri.so, which it
// closes at exit; memory that only that driver's own data points to then looks lost to
// LeakSanitizer, which checks after the unmapping, in a module it can no longer name, so that
// no suppression can name it either. Kept mapped, the driver's data is searched like any
// other library's. No report is hidden: a block that nothing points to is still reported.
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
