/*
 * Steps round the list until it meets a stop.
 */
#include "TabOrder.h"

int nextStop(const QList<bool> &isStop, int from, bool forward)
{
    const int n = int(isStop.size());
    if (n == 0)
        return -1;
    // From -1, the first step lands on index 0 forward, n - 1 backward.
    int i = from < 0 ? (forward ? -1 : n) : from;
    for (int step = 0; step < n + 1; ++step) {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        if (isStop[i])
            return i;
    }
    return -1;
}
