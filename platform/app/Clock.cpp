/*
 * Answers now() and today() from a settable clock, else from the system's.
 */
#include "Clock.h"

namespace qelvan::app {

namespace {
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime now()
{
    // An empty function tests false, which selects the system clock.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace qelvan::app
