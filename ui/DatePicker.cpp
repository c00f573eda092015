#include "DatePicker.h"

#include "format/FormatSettings.h"

namespace qelvan::ui {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(format::processSettings().shortDateFormat);
    setCalendarPopup(true);
    // The declared initial value, 11 May 2004 15:48:21.152; only the date
    // part is ever changed afterwards.
    setDateTime(QDateTime(QDate(2004, 5, 11), QTime(15, 48, 21, 152)));
}

QDateTime DatePicker::value() const
{
    return dateTime();
}

void DatePicker::setValue(const QDateTime& value)
{
    setDate(value.date());
}

} // namespace qelvan::ui
