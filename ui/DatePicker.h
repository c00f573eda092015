#pragma once
// A date picker that shows only the date, in the process's short date
// format, and carries the declared time of day 15:48:21.152: picking a day or
// setting one changes the date part only, so two pickers compare by their
// dates.

#include <QDateEdit>
#include <QDateTime>

namespace qelvan::ui {

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    /// The date with the carried time of day (the same as dateTime()).
    QDateTime value() const;
    /// Takes the date part of `value`; its time of day is not used.
    void setValue(const QDateTime& value);
};

} // namespace qelvan::ui
