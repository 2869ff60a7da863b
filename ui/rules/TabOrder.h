#pragma once

#include <QList>

// Index of the next (or previous) tab stop after position `from` in a cycle, wrapping
// around; `from` may be -1 (nothing focused). Returns -1 when there is no stop at all.
int nextStop(const QList<bool> &isStop, int from, bool forward);
