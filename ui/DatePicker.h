#pragma once
// A date picker that shows only the date, in the process's short date
// format, and carries the declared time of day 15:48:21.152: picking a day or
// setting one changes the date part only, so two pickers compare by their
// dates.
//
// Keys follow the desktop the users come from: F4 and Alt+Down open the
// calendar; Left and Right move one field (year, month, day) and stay inside
// the picker; Up and Down step the selected field by one; Tab and Shift+Tab
// leave for the next or previous control in one press. No other key changes
// the date: the toolkit's larger steps (PageUp, PageDown, Ctrl or Shift with
// the arrows) and its stepping on Alt+arrow would change a field the user
// is not looking at, so they do nothing here. A key the window has a command
// on (an export, 明细, 打印) runs that command here too, as anywhere in the
// window; only the copy key copies the picker's own text.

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

    /// Opens the drop-down calendar, as a click on the arrow does; nothing
    /// when the picker is read-only or disabled.
    void showCalendar();

    /// Settles what the user typed: a whole date becomes the value, and
    /// anything else (a day half typed, a date that does not exist) gives
    /// way to the date the picker holds, so the picker never shows a date
    /// other than the one a query would use. The query button does not take
    /// the focus, so the toolkit never settles the text on its own there.
    void acceptTypedText();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveField(int step);
};

} // namespace qelvan::ui
