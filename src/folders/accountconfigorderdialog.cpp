/*
 * Shows the mail accounts as a list the user can rearrange and writes the result to the settings
 * on OK. The constructor builds the widgets, then readConfig() restores the window size and
 * fillAccountList() merges the stored order with the accounts that exist now. From then on the
 * rows themselves are the working copy: each carries its account identifier, and onOkClicked()
 * reads them from top to bottom. Dragging and moveCurrent() both change the rows and lead to
 * refreshMoveButtons(), which keeps Up and Down in step with the current row.
 */
#include "folders/accountconfigorderdialog.h"

#include "kernel/travik_debug.h"
#include "kernel/traviksettings.h"
#include "kernel/util.h"

#include "halvex/halvexutil.h"
#include "ombrel/agentmanager.h"
#include "zvconfig/zvconfig.h"
#include "zvconfig/zvconfiggroup.h"
#include "zvconfig/zvwindowconfig.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
// Holds the account identifier of a row. The order is saved by identifier, as the label is display
// text and two accounts may share it.
constexpr int identifierRole = Qt::UserRole + 1;
// Used for both reading and saving the window size; the two must name the same group for a size to
// be found again.
const QString stateGroupName = u"AccountConfigOrderDialog"_s;

// What a row displays. In fillAccountList() an empty label means that no account was found for an
// identifier.
struct AccountInfo {
    QString label;
    QIcon icon;
};

// Adds the account type to the name, so that accounts of the same name but different types can be
// told apart. An account named "Local" whose identifier starts with "ombrel_maildir_resource"
// becomes "Local (Maildir)". The prefixes exclude one another, so the order of those tests does
// not matter. An unknown type gets the bare name.
QString labelFor(const Ombrel::AgentInstance &instance)
{
    const QString identifier = instance.identifier();
    if (Halvex::Util::isImapResource(identifier)) {
        return instance.name() + u" (IMAP)"_s;
    }
    if (identifier.startsWith(QLatin1String("ombrel_maildir_resource"))) {
        return instance.name() + u" (Maildir)"_s;
    }
    if (identifier.startsWith(QLatin1String("ombrel_mailbox_resource"))) {
        return instance.name() + u" (Mailbox)"_s;
    }
    if (identifier.startsWith(QLatin1String("ombrel_mixedmaildir_resource"))) {
        return instance.name() + u" (Mixedmaildir)"_s;
    }
    qCDebug(TRAVIK_LOG) << " Unknown resource type " << identifier;
    return instance.name();
}
}

class TRAVIK_NO_EXPORT AccountConfigOrderDialog::Private
{
public:
    QListWidget *accountList = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QCheckBox *enableAccountOrder = nullptr;
    TravikSettings *settings = nullptr;
};

AccountConfigOrderDialog::AccountConfigOrderDialog(TravikSettings *settings, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->settings = settings;
    setWindowTitle(zvTrc("@title:window", "Edit Accounts Order"));

    auto *mainLayout = new QVBoxLayout(this);
    auto *page = new QWidget(this);
    mainLayout->addWidget(page);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setDefault(true);
    okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &AccountConfigOrderDialog::reject);
    // OK goes through onOkClicked(), which saves first and then calls accept() itself.
    connect(okButton, &QPushButton::clicked, this, &AccountConfigOrderDialog::onOkClicked);
    mainLayout->addWidget(buttonBox);

    auto *vbox = new QVBoxLayout(page);
    vbox->setContentsMargins({});
    d->enableAccountOrder = new QCheckBox(zvTrc("@option:check", "Use custom order"), page);
    d->enableAccountOrder->setObjectName(u"enableAccountOrderCheckBox"_s);
    // clicked() comes from the user's action and not from setChecked(), which is why
    // fillAccountList() sets the enabled states itself.
    connect(d->enableAccountOrder, &QCheckBox::clicked, this, &AccountConfigOrderDialog::onUseCustomOrderToggled);
    vbox->addWidget(d->enableAccountOrder);

    auto *listLayout = new QHBoxLayout;
    vbox->addLayout(listLayout);
    d->accountList = new QListWidget(page);
    d->accountList->setObjectName(u"accountList"_s);
    d->accountList->setDragDropMode(QAbstractItemView::InternalMove);
    d->accountList->setAccessibleName(zvTrc("@info accessible name of the list of accounts to order", "Accounts"));
    listLayout->addWidget(d->accountList);

    auto *buttonLayout = new QVBoxLayout;
    buttonLayout->setContentsMargins({});
    listLayout->addLayout(buttonLayout);

    // Icon-only buttons: the name says what they do for a screen reader.
    auto moveButton = [page, buttonLayout](const QString &name, const QIcon &icon, const QString &toolTip, const QString &accessibleName) {
        auto *button = new QPushButton(page);
        button->setObjectName(name);
        button->setIcon(icon);
        button->setToolTip(toolTip);
        button->setAccessibleName(accessibleName);
        button->setEnabled(false);
        button->setFocusPolicy(Qt::StrongFocus);
        // Holding the button down keeps moving the account row by row until it reaches the end of
        // the list.
        button->setAutoRepeat(true);
        buttonLayout->addWidget(button);
        return button;
    };
    d->upButton = moveButton(u"upButton"_s, QIcon::fromTheme(u"go-up"_s, style()->standardIcon(QStyle::SP_ArrowUp)),
                             zvTrc("Move selected account up.", "Up"), zvTrc("@info accessible name of a button", "Move account up"));
    d->downButton = moveButton(u"downButton"_s, QIcon::fromTheme(u"go-down"_s, style()->standardIcon(QStyle::SP_ArrowDown)),
                               zvTrc("Move selected account down.", "Down"), zvTrc("@info accessible name of a button", "Move account down"));
    // The empty widget takes the spare height, which keeps both buttons at the top.
    buttonLayout->addWidget(new QWidget(page), 100);

    connect(d->upButton, &QPushButton::clicked, this, &AccountConfigOrderDialog::onMoveUpClicked);
    connect(d->downButton, &QPushButton::clicked, this, &AccountConfigOrderDialog::onMoveDownClicked);
    connect(d->accountList, &QListWidget::itemSelectionChanged, this, &AccountConfigOrderDialog::refreshMoveButtons);
    // Dragging an account changes its row but not which item is selected, so the selection signal
    // alone would leave Up and Down in the state for the old row.
    connect(d->accountList->model(), &QAbstractItemModel::rowsMoved, this, &AccountConfigOrderDialog::refreshMoveButtons);

    readConfig();
    fillAccountList();
}

AccountConfigOrderDialog::~AccountConfigOrderDialog()
{
    writeConfig();
}

void AccountConfigOrderDialog::readConfig()
{
    // A widget has no windowHandle() until its native window exists, and this runs before the
    // dialog is first shown.
    create();
    windowHandle()->resize(QSize(500, 150));
    const ZvConfigGroup group(ZvSharedConfig::openStateConfig(), stateGroupName);
    ZvWindowConfig::restoreWindowSize(windowHandle(), group);
    // The size was applied to the native window; copying it to the widget makes the two agree
    // before the first show.
    resize(windowHandle()->size());
}

void AccountConfigOrderDialog::writeConfig()
{
    // Taken from the widget: a dialog resized while hidden has not passed
    // its size on to its native window yet.
    ZvConfigGroup group(ZvSharedConfig::openStateConfig(), stateGroupName);
    ZvWindowConfig::saveWindowSize(this, group);
    group.sync();
}

void AccountConfigOrderDialog::fillAccountList()
{
    // A stored order may repeat an account (written by hand or by an older
    // version): each account is listed once, where it first appears.
    QStringList savedOrder = d->settings->order();
    savedOrder.removeDuplicates();

    // Keeps the identifiers in a sortable list beside the hash, which has no order of its own.
    QStringList collected;
    QHash<QString, AccountInfo> accounts;
    const Ombrel::AgentInstance::List instances = Ombrel::AgentManager::self()->instances();
    for (const Ombrel::AgentInstance &instance : instances) {
        const QString identifier = instance.identifier();
        // POP3 accounts deliver into other accounts' folders: nothing to order.
        if (!Util::isMailAgent(instance, true) || identifier.contains(QLatin1String("ombrel_pop3_resource"))) {
            continue;
        }
        collected.append(identifier);
        accounts.insert(identifier, {labelFor(instance), QIcon::fromTheme(instance.type().iconName())});
    }
    collected.sort(Qt::CaseInsensitive);
    for (const QString &identifier : std::as_const(savedOrder)) {
        collected.removeOne(identifier);
    }

    // Stored accounts come first, then the others sorted by identifier. With "b, x, a" stored and
    // accounts a, b and C present, collected shrinks to C and order is b, x, a, C; x has no
    // account, so the rows are b, a, C.
    const QStringList order = savedOrder + collected;
    for (const QString &identifier : order) {
        const AccountInfo info = accounts.value(identifier);
        // An identifier without an account yields a default AccountInfo. It gets no row, and
        // because OK saves just the rows, it also drops out of the stored order.
        if (info.label.isEmpty()) {
            continue;
        }
        auto *item = new QListWidgetItem(info.icon, info.label, d->accountList);
        item->setData(identifierRole, identifier);
    }

    const bool enabled = d->settings->enableAccountOrder();
    d->enableAccountOrder->setChecked(enabled);
    d->accountList->setEnabled(enabled);
    d->upButton->setEnabled(enabled);
    d->downButton->setEnabled(enabled);
    if (enabled) {
        // Replaces the blanket enabling above: while no row is current, both buttons end up
        // disabled.
        refreshMoveButtons();
    }
}

void AccountConfigOrderDialog::onUseCustomOrderToggled(bool checked)
{
    d->accountList->setEnabled(checked);
    d->upButton->setEnabled(checked);
    d->downButton->setEnabled(checked);
    if (checked) {
        refreshMoveButtons();
    }
}

// Enables each button only if the current row can go that way. With three accounts, row 0 allows
// Down alone and row 2 allows Up alone, as 2 + 1 equals the count; a single account allows
// neither.
void AccountConfigOrderDialog::refreshMoveButtons()
{
    const QListWidgetItem *current = d->accountList->currentItem();
    if (!current) {
        d->upButton->setEnabled(false);
        d->downButton->setEnabled(false);
        return;
    }
    const int row = d->accountList->row(current);
    d->upButton->setEnabled(row != 0);
    d->downButton->setEnabled(row + 1 != d->accountList->count());
}

void AccountConfigOrderDialog::onMoveUpClicked()
{
    moveCurrent(-1);
}

void AccountConfigOrderDialog::onMoveDownClicked()
{
    moveCurrent(+1);
}

void AccountConfigOrderDialog::moveCurrent(int offset)
{
    QListWidgetItem *current = d->accountList->currentItem();
    if (!current) {
        return;
    }
    const int row = d->accountList->row(current);
    const int target = row + offset;
    // Both ends stop the move; nothing wraps around.
    if (target < 0 || target >= d->accountList->count()) {
        return;
    }
    // Taking the item out makes another one current for a moment. Blocking the list's signals
    // hides that half-finished state from refreshMoveButtons(); the model is a separate object and
    // still keeps the view up to date.
    d->accountList->blockSignals(true);
    d->accountList->takeItem(row);
    // takeItem() hands the item to the caller and insertItem() gives it back to the list. The
    // target needs no correction for the removed row: in A, B, C, moving A by +1 leaves B, C, and
    // inserting at 1 gives B, A, C.
    d->accountList->insertItem(target, current);
    d->accountList->blockSignals(false);
    // Runs after signals are unblocked, so that selecting the moved item refreshes the buttons and
    // a repeated click moves the same account on.
    d->accountList->setCurrentRow(target);
}

void AccountConfigOrderDialog::onOkClicked()
{
    QStringList order;
    order.reserve(d->accountList->count());
    for (int row = 0; row < d->accountList->count(); ++row) {
        order.append(d->accountList->item(row)->data(identifierRole).toString());
    }
    // Stored even when the custom order is switched off, so the arrangement is there again when
    // the user switches it on.
    d->settings->setOrder(order);
    d->settings->setEnableAccountOrder(d->enableAccountOrder->isChecked());
    d->settings->save();
    // Comes last, so whoever reacts to the accepted dialog finds the new values in the settings.
    accept();
}
}
