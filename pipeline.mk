# The test run as a graph: each job a target, its prerequisites the jobs it needs. ./test.sh
# sets the run up (the packages it needs, sudo, the compiler cache) and starts it with
# `make -f pipeline.mk -j`: every job starts as soon as what it needs has ended, and they are
# all computed or downloaded at once. Each recipe runs through scripts/job.sh, which keeps what
# make does not: the job's log, build/log/JOB.log; a timeline line at its start and end; and,
# where a job fails, its log's tail and the end of the whole run at once.
#
# A job that ended well leaves a stamp, build/pipeline/JOB (./test.sh clears them, as every
# run runs every job). The roots are files in $(ROOTS), made where they are missing and kept
# for the next run; Qt and libjpeg-turbo for Windows and for the web are kept there too by
# their jobs' scripts, which name their folders by the versions of Debian's source packages
# (the web's inside its root), so those jobs find them there or build them.
#
# Read top to bottom: the roots, the package builds, the suites and what judges the packages,
# the other platforms, the end. A job's priority (nice) is the order in which the suites need
# what it makes: the sooner, the higher.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := all
.SUFFIXES:

B       := build
ROOTS   := $(or $(QUIZ_ROOTS),/var/cache/interfaces-quiz)
RELEASE := $(shell . /etc/os-release && echo "$$VERSION_CODENAME")
CROSS   := arm64 s390x
D       := $(B)/pipeline
# A job's name in the logs: its stamp's, or root-NAME for the root $(ROOTS)/NAME.
job      = @scripts/job.sh $(if $(filter $(D)/%,$@),$(notdir $@),root-$(basename $(basename \
    $(firstword $(subst /, ,$(patsubst $(ROOTS)/%,%,$@))))))
done     = @touch $@

# ---- The roots ---------------------------------------------------------------------------
# Each made once from this machine's Debian mirror: a suite root (scripts/debian-root.sh), a
# base root for piuparts and autopkgtest (scripts/debian-qa.sh), a cross root for the other
# architectures' windows. They are made one after another in two lines, Debian 13's and
# unstable's, beside the suites: they download, the suites compute. (The build daemons'
# tarballs, with a package's Build-Depends, are named by what they hold: the package builds
# make theirs, scripts/sbuild.sh.)
root   = $(ROOTS)/$(1)/usr/bin/apt-get
base   = $(ROOTS)/$(1)-base.tar.gz
cross  = $(ROOTS)/$(RELEASE)-cross-$(1)/usr/bin/apt-get
.PRECIOUS: $(ROOTS)/%

# Debian 13's line: its suite root first (the web build is made in it), then its QA's, then
# this machine's release's QA's.
$(call root,debian13):
	$(job) "the Debian 13 root" scripts/debian-root.sh trixie prepare
$(call base,trixie): | $(call root,debian13)
	$(job) "the QA root, trixie" scripts/debian-qa.sh base trixie
ifneq ($(RELEASE),trixie)
$(call base,$(RELEASE)): | $(call base,trixie)
	$(job) "the QA root, $(RELEASE)" scripts/debian-qa.sh base $(RELEASE)
endif
# Unstable's line.
$(call root,sid):
	$(job) "the unstable root" scripts/debian-root.sh sid prepare
$(call base,sid): | $(call root,sid)
	$(job) "the QA root, sid" scripts/debian-qa.sh base sid
# The cross builds' own, once the suite here has ended (they are needed last).
$(foreach arch,$(CROSS),$(call cross,$(arch))): $(call cross,%): | $(D)/suite
	$(job) "the cross root, $*" scripts/debian-root.sh --cross $* $(RELEASE) prepare

# ---- The package builds ----------------------------------------------------------------------
# The source package, made once from the tree: every package build of the run is built from it.
$(D)/source:
	$(job) "the source package" scripts/source-package.sh $(B)/source
	$(done)
# Each release's package, built once as its build daemons build it (sbuild), in
# build-RELEASE-buildd/: what the release's QA judges, and this machine's release's the
# reference the cross builds' windows are compared with.
ifneq ($(RELEASE),trixie)
$(D)/buildd-$(RELEASE): $(D)/source
	$(job) "the buildd build, $(RELEASE)" nice -n 5 scripts/buildd-build.sh $(RELEASE) $(B)/source
	$(done)
endif
$(D)/buildd-trixie: $(D)/source
	$(job) "the buildd build, trixie" nice -n 5 scripts/buildd-build.sh trixie $(B)/source
	$(done)
$(D)/buildd-sid: $(D)/source
	$(job) "the buildd build, sid" nice -n 10 scripts/buildd-build.sh sid $(B)/source
	$(done)
# Two builds of this machine's release's package must give the same bytes: reprotest builds
# the source package twice, the second time varied as Debian's reproducibility tests vary it
# (docs/development.md says which variations), without the build-time tests.
$(D)/reprotest: $(D)/source
	$(job) "reprotest, $(RELEASE)" nice -n 10 scripts/reprotest.sh $(B)/source build-reprotest
	$(done)

# ---- The suites and what judges the packages --------------------------------------------
# The first three suites one after another (each takes every processor), the Debian 13 and
# unstable suites side by side (their desktops mostly wait), and Debian's QA beside those two,
# not beside the ASan suite, which computes.
ifeq ($(RELEASE),trixie)
# Here the web tests are this suite's, against this Qt.
$(D)/suite: $(D)/web
	$(job) "the suite, $(RELEASE)" scripts/suite.sh default $(B) -DQUIZ_WEB_DIST=$(CURDIR)/build-web/dist
	$(done)
else
$(D)/suite:
	$(job) "the suite, $(RELEASE)" scripts/suite.sh default $(B)
	$(done)
# Debian 13's suite, in its root: it tries the web build against its own window (the same Qt).
$(D)/suite-trixie: $(D)/web | $(call root,debian13) $(D)/asan
	$(job) "the suite, trixie" scripts/debian-root.sh trixie \
	    scripts/suite.sh default build-debian13 -DQUIZ_WEB_DIST=/src/build-web/dist
	$(done)
$(D)/qa-$(RELEASE): $(D)/buildd-$(RELEASE) | $(call base,$(RELEASE)) $(D)/asan
	$(job) "Debian's QA, $(RELEASE)" scripts/debian-qa.sh $(RELEASE) build-$(RELEASE)-buildd
	$(done)
endif
$(D)/asan: | $(D)/suite
	$(job) "the suite under ASan and UBSan" scripts/suite.sh asan $(B)-asan
	$(done)
$(D)/suite-sid: | $(call root,sid) $(D)/asan
	$(job) "the suite, sid" scripts/debian-root.sh sid scripts/suite.sh default build-sid
	$(done)
# Debian's QA judges each release's one build: the package's own checks in that release's
# root, piuparts and autopkgtest.
$(D)/qa-trixie: $(D)/buildd-trixie | $(call base,trixie) $(call root,debian13) $(D)/asan
	$(job) "Debian's QA, trixie" scripts/debian-qa.sh trixie build-trixie-buildd
	$(done)
$(D)/qa-sid: $(D)/buildd-sid | $(call base,sid) $(call root,sid) $(D)/asan
	$(job) "Debian's QA, sid" scripts/debian-qa.sh sid build-sid-buildd
	$(done)
# A bounded fuzz run of the picture decoder, from the start, on one core at the suites'
# priority (what it finds grows with the processor time it gets).
$(D)/fuzz:
	$(job) "the fuzz run" scripts/suite.sh fuzz $(B)-fuzz
	$(done)

# ---- The other architectures and platforms -------------------------------------------------
# The package cross-built for the other architectures from the run's source package, its
# tests under qemu-user, its window compared with that of this machine's release's package,
# once the suite here has ended.
$(D)/cross: $(D)/buildd-$(RELEASE) | $(D)/suite $(foreach arch,$(CROSS),$(call cross,$(arch)))
	$(job) "the cross builds" nice -n 15 scripts/cross-build.sh --from build-$(RELEASE)-buildd build-cross $(CROSS)
	$(done)
# Qt for Windows where it is not kept (the longest build: on what the suites leave), then the
# program, tried under Wine on an X server of its own.
$(D)/windows-libraries:
	$(job) "the libraries for Windows" nice -n 19 scripts/windows-build.sh --libraries
	$(done)
$(D)/windows: $(D)/windows-libraries
	$(job) "the Windows program" nice -n 10 scripts/windows-build.sh build-windows/dist
	$(done)
$(D)/windows-tests: $(D)/windows
	@mkdir -p build-windows && : >build-windows/skips.log
	$(job) "the Windows program under Wine" env WINEPREFIX=$(CURDIR)/build-windows/wine \
	    QUIZ_SKIP_LOG=$(CURDIR)/build-windows/skips.log /usr/bin/python3 tests/windows/test_windows.py build-windows/dist
	$(done)
# What a Windows screen reader gets through UI Automation, under Debian 13's Wine 10 (Wine 8
# has no client side), in that root.
$(D)/windows-uia: $(D)/windows | $(call root,debian13)
	@mkdir -p build-windows-uia && : >build-windows-uia/skips.log
	$(job) "the Windows program through UI Automation, Wine 10" nice -n 10 scripts/debian-root.sh trixie uia \
	    env QUIZ_SKIP_LOG=/src/build-windows-uia/skips.log python3 tests/windows/test_uia.py build-windows/dist \
	    build-windows/window_rects.exe
	$(done)
# The quiz for web browsers, built in the Debian 13 root (Qt for the web first where it is not
# kept); its tests are the Debian 13 suite's.
$(D)/web: | $(call root,debian13)
	$(job) "the web build" nice -n 5 scripts/web-build.sh build-web/dist
	$(done)

# ---- The end -------------------------------------------------------------------------------
suites := $(D)/suite $(D)/asan $(D)/suite-sid $(if $(filter trixie,$(RELEASE)),,$(D)/suite-trixie)
qa := $(D)/qa-trixie $(D)/qa-sid $(if $(filter trixie,$(RELEASE)),,$(D)/qa-$(RELEASE))
all: $(suites) $(qa) $(D)/reprotest $(D)/fuzz $(D)/cross $(D)/windows-tests $(D)/windows-uia
	@scripts/check-skips.sh $(B) $(B)-asan build-sid $(if $(filter trixie,$(RELEASE)),,build-debian13) build-windows build-windows-uia
.PHONY: all
