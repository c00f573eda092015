#include "DatePicker.h"

#include "WindowKeys.h"

#include "format/FormatSettings.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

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

void DatePicker::showCalendar()
{
    if (!calendarPopup() || isReadOnly() || !isEnabled())
        return;
    // The toolkit opens its calendar only from a press on the drop-down
    // arrow, so the keys press there: the same popup, placed and wired as
    // for the mouse. The option is the one the toolkit hit-tests with.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void DatePicker::acceptTypedText()
{
    interpretText();
    // Setting the held value rewrites the text even when the value stays.
    setDateTime(dateTime());
}

namespace {

// A command of the window on this key (SummaryCommands, 打印).
bool windowCommandKey(const QWidget& picker, const QKeyEvent& key)
{
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const QAction* action : picker.window()->actions())
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    return false;
}

} // namespace

bool DatePicker::event(QEvent* event)
{
    // The text inside would take Ctrl+E and Ctrl+Shift+E as the end of the
    // line (the desktop's editing keys), which means nothing in a date, and
    // the window's export would not run from a picker. The copy key stays
    // the picker's, for the date it shows.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Copy) && windowCommandKey(*this, *key)) {
            event->ignore();
            return true;
        }
    }
    // Tab reaches the toolkit's focus handling before keyPressEvent, and the
    // date edit would take it to its next field; here it leaves the picker.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (QWidget::focusNextPrevChild(forward)) {
                key->accept();
                return true;
            }
        }
    }
    return QDateEdit::event(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (calendarKeys().contains(QKeySequence(QKeyCombination(modifiers, Qt::Key(event->key()))))) {
        showCalendar();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_F4:
        event->ignore();   // Alt+F4 and the like belong to the window
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (modifiers == Qt::NoModifier)
            break;   // one step of the selected field
        event->ignore();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if ((modifiers & ~Qt::ControlModifier) == Qt::NoModifier) {
            moveField(event->key() == Qt::Key_Right ? 1 : -1);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QDateEdit::keyPressEvent(event);
}

void DatePicker::moveField(int step)
{
    if (sectionCount() == 0)
        return;
    const int index = std::clamp(currentSectionIndex() + step, 0, sectionCount() - 1);
    setSelectedSection(sectionAt(index));
}

} // namespace qelvan::ui
