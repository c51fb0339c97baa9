/*
 * Keeps a vertical column of row widgets, held both in a list and in a layout, with optional
 * buttons to add, drop and clear rows. All additions end in insertRow() and all removals in
 * takeRow(), which change list, layout and buttons together before they emit their signal. Those
 * two do not check the limits; their callers do so first.
 */
#include "zvpim/zvwidgetlister.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ZvPIM;

// Both limits are forced into a usable order, which std::clamp() later relies on: a minimum of 3
// with a maximum of 2 gives 3 and 3, and 0 with 0 gives 1 and 1.
ZvWidgetLister::ZvWidgetLister(bool fewerMoreButton, int minWidgets, int maxWidgets, QWidget *parent)
    : QWidget(parent)
    , m_minimum(std::max(minWidgets, 1))
    , m_maximum(std::max(maxWidgets, std::max(minWidgets, 1)))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_rowLayout);

    if (fewerMoreButton) {
        m_buttonBox = new QWidget(this);
        auto *buttons = new QHBoxLayout(m_buttonBox);
        buttons->setContentsMargins(0, 0, 0, 0);
        m_moreButton = new QPushButton(zvTrc("more widgets", "More"), m_buttonBox);
        m_moreButton->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
        m_fewerButton = new QPushButton(zvTrc("fewer widgets", "Fewer"), m_buttonBox);
        m_fewerButton->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
        m_clearButton = new QPushButton(zvTrc("clear widgets", "Clear"), m_buttonBox);
        m_clearButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
        buttons->addWidget(m_moreButton);
        buttons->addWidget(m_fewerButton);
        buttons->addStretch(1);
        buttons->addWidget(m_clearButton);
        outer->addWidget(m_buttonBox);
        connect(m_moreButton, &QPushButton::clicked, this, &ZvWidgetLister::slotMore);
        connect(m_fewerButton, &QPushButton::clicked, this, &ZvWidgetLister::slotFewer);
        connect(m_clearButton, &QPushButton::clicked, this, &ZvWidgetLister::slotClear);
    }
    // There are no rows yet and the minimum is at least 1, so "Fewer" starts out disabled.
    updateButtons();
}

ZvWidgetLister::~ZvWidgetLister() = default;

QList<QWidget *> ZvWidgetLister::widgets() const
{
    return m_rows;
}

int ZvWidgetLister::widgetsMinimum() const
{
    return m_minimum;
}

int ZvWidgetLister::widgetsMaximum() const
{
    return m_maximum;
}

void ZvWidgetLister::setNumberOfShownWidgetsTo(int count)
{
    // Each pass of the loops below must change the row count. An override of removeLastWidget() or
    // addWidgetAtEnd() therefore has to act, and createWidget() has to return a widget, or the
    // loop would not end.
    const int wanted = std::clamp(count, m_minimum, m_maximum);
    while (m_rows.count() > wanted) {
        removeLastWidget();
    }
    while (m_rows.count() < wanted) {
        addWidgetAtEnd();
    }
}

void ZvWidgetLister::addWidgetAfterThisWidget(QWidget *currentWidget, QWidget *widget)
{
    // The lister takes ownership of a given widget in either case: it becomes a row or is deleted
    // here, so the caller must not use it after a refusal.
    if (m_rows.count() >= m_maximum) {
        delete widget;
        return;
    }
    // A null currentWidget is not found and gives -1, which is how addWidgetAtEnd() appends.
    const int index = m_rows.indexOf(currentWidget);
    if (!widget) {
        widget = createWidget(this);
    }
    insertRow(index < 0 ? int(m_rows.count()) : index + 1, widget);
}

void ZvWidgetLister::removeWidget(QWidget *widget)
{
    // The membership test also protects foreign widgets, since takeRow() hides and deletes
    // whatever it is given.
    if (m_rows.count() <= m_minimum || !m_rows.contains(widget)) {
        return;
    }
    takeRow(widget);
}

void ZvWidgetLister::slotMore()
{
    addWidgetAtEnd();
}

void ZvWidgetLister::slotFewer()
{
    removeLastWidget();
}

// With a minimum of 2 and five rows, the last three go and the first two are blanked. On a column
// that is still empty, the second loop creates the two rows instead, and they pass through
// clearWidget() as well.
void ZvWidgetLister::slotClear()
{
    // Keeps the first rows and blanks them, rather than making new ones.
    while (m_rows.count() > m_minimum) {
        takeRow(m_rows.constLast());
    }
    while (m_rows.count() < m_minimum) {
        insertRow(int(m_rows.count()), createWidget(this));
    }
    for (QWidget *row : std::as_const(m_rows)) {
        clearWidget(row);
    }
    updateButtons();
    Q_EMIT clearWidgets();
}

void ZvWidgetLister::addWidgetAtEnd(QWidget *widget)
{
    addWidgetAfterThisWidget(nullptr, widget);
}

void ZvWidgetLister::removeLastWidget()
{
    if (!m_rows.isEmpty()) {
        removeWidget(m_rows.constLast());
    }
}

void ZvWidgetLister::clearWidget(QWidget *widget)
{
    Q_UNUSED(widget)
}

QWidget *ZvWidgetLister::createWidget(QWidget *parent)
{
    return new QWidget(parent);
}

void ZvWidgetLister::insertRow(int position, QWidget *widget)
{
    if (!widget) {
        return;
    }
    // Reparenting hides a widget, and a new child of a visible parent starts hidden, hence the
    // show() below.
    widget->setParent(this);
    m_rows.insert(position, widget);
    // The row layout holds nothing but rows, so a list position is also the layout position.
    m_rowLayout->insertWidget(position, widget);
    widget->show();
    updateButtons();
    Q_EMIT widgetAdded(widget);
}

void ZvWidgetLister::takeRow(QWidget *widget)
{
    m_rows.removeOne(widget);
    m_rowLayout->removeWidget(widget);
    // Deletion waits for the event loop, so the row is hidden to vanish right away.
    widget->hide();
    // The row may be the sender of the signal that asked for its removal.
    widget->deleteLater();
    updateButtons();
    Q_EMIT widgetRemoved();
}

void ZvWidgetLister::updateButtons()
{
    // The buttons are created together or not at all, so one check covers both. "Clear" stays
    // enabled at any count.
    if (m_moreButton) {
        m_moreButton->setEnabled(m_rows.count() < m_maximum);
        m_fewerButton->setEnabled(m_rows.count() > m_minimum);
    }
}
