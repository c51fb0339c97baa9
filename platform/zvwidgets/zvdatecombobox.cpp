/*
 * Shows one date in a combo box whose entry 0 is the date itself, followed by keywords and a
 * calendar entry as the options allow. Picking a keyword, typing a date and clicking a calendar
 * day all end in setDate, which refreshes entry 0 and emits dateChanged only when the date
 * differs. The data of an entry tells its kind, and rebuildEntries makes the list anew when the
 * options change.
 */
#include "zvwidgets/zvdatecombobox.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QWidgetAction>

namespace
{
// Entry data: 0 the date itself, 1 a keyword, 2 the calendar.
enum EntryKind {
    DateEntry = 0,
    KeywordEntry,
    CalendarEntry,
};
}

ZvDateComboBox::ZvDateComboBox(QWidget *parent)
    : QComboBox(parent)
{
    rebuildEntries();
    // activated comes only from the user's choice, so the setCurrentIndex calls in this class do
    // not lead back into onActivated.
    connect(this, &QComboBox::activated, this, &ZvDateComboBox::onActivated);
}

ZvDateComboBox::~ZvDateComboBox() = default;

QDate ZvDateComboBox::date() const
{
    return m_date;
}

void ZvDateComboBox::setDate(const QDate &date)
{
    // Any invalid date becomes the default one, so clearing twice counts as no change.
    const QDate wanted = date.isValid() ? date : QDate();
    const bool changed = wanted != m_date;
    m_date = wanted;
    const QString text = m_date.isValid() ? QLocale().toString(m_date, QLocale::ShortFormat) : QString();
    // Entry 0 must exist by now; rebuildEntries adds it before it calls setDate.
    setItemText(0, text);
    setCurrentIndex(0);
    if (isEditable()) {
        // Also puts the held date's text back after typed text was rejected.
        setEditText(text);
    }
    // Comes last, so that receivers find the date and the text already updated.
    if (changed) {
        Q_EMIT dateChanged(m_date);
    }
}

ZvDateComboBox::Options ZvDateComboBox::options() const
{
    return m_options;
}

void ZvDateComboBox::setOptions(Options options)
{
    m_options = options;
    rebuildEntries();
}

QList<std::pair<QString, QDate>> ZvDateComboBox::keywordDates(const QDate &today)
{
    // onActivated finds a keyword by its position, so the order here is the order in the list.
    // addMonths stops at the month's end: a month before 31 March is the last day of February.
    return {
        {zvTrc("@item:inlistbox", "Today"), today},
        {zvTrc("@item:inlistbox", "Yesterday"), today.addDays(-1)},
        {zvTrc("@item:inlistbox", "Last Week"), today.addDays(-7)},
        {zvTrc("@item:inlistbox", "Last Month"), today.addMonths(-1)},
        {zvTrc("@item:inlistbox", "Tomorrow"), today.addDays(1)},
        {zvTrc("@item:inlistbox", "Next Week"), today.addDays(7)},
        {zvTrc("@item:inlistbox", "Next Month"), today.addMonths(1)},
    };
}

void ZvDateComboBox::rebuildEntries()
{
    // Clearing and refilling would otherwise send index changes to the outside, though the date
    // stays the same.
    const QSignalBlocker blocker(this);
    clear();
    setEditable(m_options.testFlag(EditDate));
    if (QLineEdit *edit = lineEdit()) {
        // A line edit that survives setEditable is not connected twice, while a newly made one
        // gets its connection.
        connect(edit, &QLineEdit::editingFinished, this, &ZvDateComboBox::onEdited, Qt::UniqueConnection);
    }
    addItem(QString(), int(DateEntry));
    if (m_options.testFlag(SelectDate)) {
        if (m_options.testFlag(DateKeywords)) {
            // Only the texts go into the list. The dates are worked out when an entry is picked,
            // so a list built before midnight still gives the right day.
            for (const auto &[text, date] : keywordDates(QDate::currentDate())) {
                Q_UNUSED(date)
                addItem(text, int(KeywordEntry));
            }
        }
        if (m_options.testFlag(DatePicker)) {
            addItem(zvTrc("@item:inlistbox", "Choose a Date…"), int(CalendarEntry));
        }
    }
    setDate(m_date);
}

void ZvDateComboBox::onActivated(int index)
{
    const int kind = itemData(index).toInt();
    if (kind == KeywordEntry) {
        const auto keywords = keywordDates(QDate::currentDate());
        // Entry 0 is the date, so the keywords start at 1: index 3 becomes 2, "Last Week".
        const int keyword = index - 1;
        if (keyword >= 0 && keyword < keywords.count()) {
            setDate(keywords.at(keyword).second);
        }
    } else if (kind == CalendarEntry) {
        setCurrentIndex(0);
        showCalendar();
    }
    // The box goes back to the date entry after every choice. For the calendar this runs while it
    // is still open, because popup() returns at once.
    setCurrentIndex(0);
}

void ZvDateComboBox::onEdited()
{
    const QString text = currentText().trimmed();
    QDate typed = QLocale().toDate(text, QLocale::ShortFormat);
    if (!typed.isValid()) {
        // A date such as 2024-03-05 is accepted in every locale.
        typed = QDate::fromString(text, Qt::ISODate);
    }
    // Empty text leaves typed invalid, and setDate then clears the date.
    if (typed.isValid() || text.isEmpty()) {
        setDate(typed);
    } else {
        setDate(m_date); // back to the date held
    }
}

void ZvDateComboBox::showCalendar()
{
    auto *menu = new QMenu(this);
    // The menu is deleted when it closes, by a click on a day or by dismissal, and takes the
    // calendar with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *calendar = new QCalendarWidget(menu);
    if (m_date.isValid()) {
        calendar->setSelectedDate(m_date);
    }
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate &date) {
        setDate(date);
        menu->close();
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}
