#pragma once

#include <QString>

#include <functional>

// Where the notifications for new lines go instead of UI Automation, for a test: the window's
// native handle and the line. An empty function gives them back to UI Automation.
using NotificationSink = std::function<void(quintptr window, const QString &line)>;
void setNotificationSinkForTesting(NotificationSink sink);
