/*
 * Builds the redirect dialog from three address lines, an identity and a transport choice, and two
 * send buttons. Each line wraps an edit field and can fill it from an address-selection dialog;
 * the To line's changes also switch the send buttons on and off. A send button stores its mode and
 * calls accept(), which checks the To line again before the dialog closes. The getters read the
 * widgets directly, so they show the current state even before acceptance.
 */
#include "kernel/redirectdialog.h"
#include "kernel/redirectwidget_p.h"

#include "kernel/ikernel.h"
#include "kernel/kernel.h"
#include "kernel/widgetaccess_p.h"

#include "drafna/composerlineedit.h"
#include "ombrelwidgets/emailaddressselectiondialog.h"
#include "sendro/transportcombobox.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvidentitywidgets/identitycombo.h"
#include "zvwidgets/zvguiitem.h"
#include "zvwidgets/zvmessagebox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Travik
{
// Any type other than 0, 1 or 2 yields an empty label.
QString resentHeaderLabel(int type)
{
    switch (type) {
    case 0:
        return zvTr("Resend-To:");
    case 1:
        return zvTr("Resend-Cc:");
    case 2:
        return zvTr("Resend-Bcc:");
    default:
        return {};
    }
}

// Works without a registered IKernel too: the edit field then gets a null configuration for its
// recent addresses.
RedirectWidget::RedirectWidget(QWidget *parent)
    : QWidget(parent)
    , mEdit(new Drafna::ComposerLineEdit(true, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins({});
    layout->setAlignment(Qt::AlignRight);
    IKernel *kernelIf = Kernel::self()->kernelIf();
    mEdit->setRecentAddressConfig(kernelIf ? kernelIf->config().get() : nullptr);
    mEdit->setMinimumWidth(300);
    mEdit->setClearButtonEnabled(true);
    layout->addWidget(mEdit);

    auto *button = new QPushButton(this);
    button->setObjectName(u"addressSelectionButton"_s);
    setThemeIcon(button, u"help-contents"_s, u"…"_s, zvTrc("@info:tooltip", "Use the Address-Selection Dialog"));
    button->setWhatsThis(zvTr("This button opens a separate dialog where you can select recipients out of all available addresses."));
    keepFallbackButtonSquare(button);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &RedirectWidget::slotAddressSelection);
    // The signal textChanged also fires for setText(), so addresses taken from the selection
    // dialog reach the listeners of addressChanged just as typed ones do.
    connect(mEdit, &QLineEdit::textChanged, this, &RedirectWidget::addressChanged);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the whole widget lands in the edit field, which is what makes setFocus() on
    // an address line useful to the dialog.
    setFocusProxy(mEdit);
}

RedirectWidget::~RedirectWidget() = default;

// Unlike text(), this also overwrites mResendStr, which is why it is not const.
QString RedirectWidget::resend()
{
    mResendStr = mEdit->text();
    return mResendStr;
}

QString RedirectWidget::text() const
{
    return mEdit->text();
}

void RedirectWidget::slotAddressSelection()
{
    // The dialog is a child of this widget and exec() runs a nested event loop, in which both may
    // be destroyed. The guarded pointer is then null, so the test after exec() keeps the code off
    // the dead members and the final delete does nothing.
    QPointer<Ombrel::EmailAddressSelectionDialog> dlg(new Ombrel::EmailAddressSelectionDialog(this));
    dlg->view()->view()->setSelectionMode(QAbstractItemView::MultiSelection);
    mResendStr = mEdit->text();
    if (dlg->exec() == QDialog::Accepted && dlg) {
        QStringList addresses;
        const QList<Ombrel::EmailAddressSelection> selected = dlg->selectedAddresses();
        for (const Ombrel::EmailAddressSelection &selection : selected) {
            addresses.append(selection.quotedEmail());
        }
        if (!mResendStr.isEmpty()) {
            addresses.prepend(mResendStr);
        }
        mEdit->setText(addresses.join(u", "_s));
        // QLineEdit::setText() clears the modified flag, so it has to be set again afterwards for
        // the change to count as an edit.
        mEdit->setModified(true);
    }
    delete dlg;
}

class TRAVIK_NO_EXPORT RedirectDialog::Private
{
public:
    RedirectWidget *toLine = nullptr;
    RedirectWidget *ccLine = nullptr;
    RedirectWidget *bccLine = nullptr;
    SendMode sendMode = SendNow;
    ZvIdentityManagementWidgets::IdentityCombo *identityCombo = nullptr;
    Sendro::TransportComboBox *transportCombo = nullptr;
    QPushButton *sendNowButton = nullptr;
    QPushButton *sendLaterButton = nullptr;
};

// The mode chooses the default button and is also what sendMode() returns until a send button is
// clicked.
RedirectDialog::RedirectDialog(SendMode mode, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->sendMode = mode;
    setWindowTitle(zvTrc("@title:window", "Redirect Message"));
    auto *topLayout = new QVBoxLayout(this);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    d->sendNowButton = new QPushButton(this);
    // A button with the action role does not make the box emit accepted(), so both send buttons
    // need their own click handlers further down. Cancel does arrive through rejected().
    buttonBox->addButton(d->sendNowButton, QDialogButtonBox::ActionRole);
    d->sendLaterButton = new QPushButton(this);
    buttonBox->addButton(d->sendLaterButton, QDialogButtonBox::ActionRole);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (mode == SendNow) {
        d->sendNowButton->setDefault(true);
    } else {
        d->sendLaterButton->setDefault(true);
    }

    auto *mainWidget = new QWidget(this);
    topLayout->addWidget(mainWidget);
    topLayout->addWidget(buttonBox);
    auto *mainLayout = new QVBoxLayout(mainWidget);
    mainLayout->setContentsMargins({});
    mainLayout->addWidget(new QLabel(zvTrc("@label:textbox", "Select the recipient addresses to redirect to:"), mainWidget));

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(0);
    mainLayout->addLayout(form);

    d->toLine = new RedirectWidget(mainWidget);
    d->toLine->setObjectName(u"to"_s);
    form->addRow(resentHeaderLabel(0), d->toLine);
    d->ccLine = new RedirectWidget(mainWidget);
    d->ccLine->setObjectName(u"cc"_s);
    form->addRow(resentHeaderLabel(1), d->ccLine);
    d->bccLine = new RedirectWidget(mainWidget);
    d->bccLine->setObjectName(u"bcc"_s);
    form->addRow(resentHeaderLabel(2), d->bccLine);

    // The form has no vertical spacing of its own, which keeps the address lines tight together.
    // Fixed spacers of the main layout's spacing set the identity and transport rows apart
    // instead.
    const int spacing = mainLayout->spacing();
    form->addItem(new QSpacerItem(1, spacing, QSizePolicy::Fixed, QSizePolicy::Fixed));
    IKernel *kernelIf = Kernel::self()->kernelIf();
    d->identityCombo = new ZvIdentityManagementWidgets::IdentityCombo(kernelIf ? kernelIf->identityManager() : nullptr, mainWidget);
    form->addRow(zvTr("Identity:"), d->identityCombo);
    form->addItem(new QSpacerItem(1, spacing, QSizePolicy::Fixed, QSizePolicy::Fixed));
    d->transportCombo = new Sendro::TransportComboBox(mainWidget);
    form->addRow(zvTr("Transport:"), d->transportCombo);

    // Each label names its line and the line's selection button.
    labelFormFields(form);

    d->toLine->setFocus();
    // Tab goes down the form, then along the buttons as they are laid out.
    // The box hands the focus it is given to the first button added to it;
    // Tab would stop at the box before Cancel and skip it.
    buttonBox->setFocusProxy(nullptr);
    chainTabOrder({mainWidget, d->sendNowButton, d->sendLaterButton, buttonBox});

    ZvGuiItem::assign(d->sendNowButton, ZvGuiItem(zvTrc("@action:button", "&Send Now"), u"mail-send"_s));
    ZvGuiItem::assign(d->sendLaterButton, ZvGuiItem(zvTrc("@action:button", "Send &Later"), u"mail-queue"_s));
    // The mode must be stored before accept(), because code waiting for the dialog to be accepted
    // may read sendMode() straight away. If accept() refuses, the new mode stays stored while the
    // dialog remains open.
    connect(d->sendNowButton, &QPushButton::clicked, this, [this] {
        d->sendMode = SendNow;
        accept();
    });
    connect(d->sendLaterButton, &QPushButton::clicked, this, [this] {
        d->sendMode = SendLater;
        accept();
    });

    // The To line starts empty, so both buttons start disabled and the handler below enables them
    // at the first character that is not a blank. Text in Cc or Bcc has no influence.
    d->sendNowButton->setEnabled(false);
    d->sendLaterButton->setEnabled(false);
    connect(d->toLine, &RedirectWidget::addressChanged, this, [this](const QString &text) {
        const bool enable = !text.trimmed().isEmpty();
        d->sendNowButton->setEnabled(enable);
        d->sendLaterButton->setEnabled(enable);
    });
}

RedirectDialog::~RedirectDialog() = default;

QString RedirectDialog::to() const
{
    return d->toLine->text();
}

QString RedirectDialog::cc() const
{
    return d->ccLine->text();
}

QString RedirectDialog::bcc() const
{
    return d->bccLine->text();
}

RedirectDialog::SendMode RedirectDialog::sendMode() const
{
    return d->sendMode;
}

int RedirectDialog::transportId() const
{
    return d->transportCombo->currentTransportId();
}

uint RedirectDialog::identity() const
{
    return d->identityCombo->currentIdentity();
}

// Guards the routes that bypass the disabled buttons, such as a direct call by the host. A To line
// of "   " trims to nothing, so the error is shown and the dialog stays open, even when Cc or Bcc
// holds an address.
void RedirectDialog::accept()
{
    // Blanks alone are no address, as for the send buttons.
    if (d->toLine->resend().trimmed().isEmpty()) {
        ZvMessageBox::error(this, zvTr("You cannot redirect the message without an address."),
                            zvTrc("@title:window", "Empty Redirection Address"), ZvMessageBox::Notify);
        return;
    }
    QDialog::accept();
}
}
