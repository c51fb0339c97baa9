/*
 * Turns the public calls into Requests and gets each answer from one of three sources, tried in
 * this order: an answer kept in the configuration, the installed handler, the built-in dialog. The
 * public functions differ only in the Request they fill; run() picks the source and has the answer
 * stored when the reply asks for it. acceptCode() and rejectCode() translate the dialog's outcome
 * into a button code for each type.
 */
#include "zvwidgets/zvmessagebox.h"

#include "zvconfig/zvconfig.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QGlobalStatic>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ZvMessageBox
{
namespace
{
Q_GLOBAL_STATIC(Handler, s_handler)

ZvConfigGroup notificationGroup()
{
    return ZvSharedConfig::openConfig()->group(u"Notification Messages"_s);
}

bool isTwoButtonBox(DialogType type)
{
    return type == QuestionTwoActions || type == WarningContinueCancel;
}

// One-button boxes give Ok here and in rejectCode() alike, so closing an information box with
// Escape still answers Ok.
ButtonCode acceptCode(DialogType type)
{
    return type == QuestionTwoActions ? PrimaryAction : type == WarningContinueCancel ? Continue : Ok;
}

// The answer when the user declines or closes the box, and also what showDialog() returns when it
// cannot show one.
ButtonCode rejectCode(DialogType type)
{
    return type == QuestionTwoActions ? SecondaryAction : type == WarningContinueCancel ? Cancel : Ok;
}

// The answer kept by an earlier "don't ask again".
std::optional<ButtonCode> keptAnswer(const Request &request)
{
    if (request.dontAskAgainName.isEmpty()) {
        return std::nullopt;
    }
    const QString kept = notificationGroup().readEntry(request.dontAskAgainName, QString());
    // The text has to match exactly what keepAnswer() writes. A missing entry reads as an empty
    // string and matches neither name, so the question is asked.
    if (request.type == QuestionTwoActions) {
        if (kept == "PrimaryAction"_L1) {
            return PrimaryAction;
        }
        if (kept == "SecondaryAction"_L1) {
            return SecondaryAction;
        }
        return std::nullopt;
    }
    // For the other types only "false" suppresses the box: a continue/cancel box then yields
    // Continue, an information box Ok. A missing entry gives no answer, and the box is shown.
    return kept == "false"_L1 ? std::optional<ButtonCode>(acceptCode(request.type)) : std::nullopt;
}

void keepAnswer(const Request &request, ButtonCode answer)
{
    // Cancel is not stored, even with the box ticked: entries of this type hold just "false",
    // which keptAnswer() reads as Continue. Keeping a Cancel would make later warnings proceed
    // unasked.
    if (request.dontAskAgainName.isEmpty() || (request.type == WarningContinueCancel && answer != Continue)) {
        return;
    }
    ZvConfigGroup group = notificationGroup();
    if (request.type == QuestionTwoActions) {
        group.writeEntry(request.dontAskAgainName, answer == PrimaryAction ? u"PrimaryAction"_s : u"SecondaryAction"_s);
    } else {
        group.writeEntry(request.dontAskAgainName, false);
    }
    group.sync();
}

QString defaultTitle(DialogType type)
{
    switch (type) {
    case Error:
        return zvTrc("@title:window", "Error");
    case QuestionTwoActions:
        return zvTrc("@title:window", "Question");
    case WarningContinueCancel:
        return zvTrc("@title:window", "Warning");
    case Information:
    case InformationList:
        break;
    }
    return zvTrc("@title:window", "Information");
}

QStyle::StandardPixmap iconOf(DialogType type)
{
    switch (type) {
    case Error:
        return QStyle::SP_MessageBoxCritical;
    case QuestionTwoActions:
        return QStyle::SP_MessageBoxQuestion;
    case WarningContinueCancel:
        return QStyle::SP_MessageBoxWarning;
    case Information:
    case InformationList:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

Reply showDialog(const Request &request)
{
    // Widgets need a QApplication. The cast also gives null for a plain QCoreApplication, so a
    // console program takes this path.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << (request.title.isEmpty() ? defaultTitle(request.type) : request.title) << ":" << request.text
                             << request.list.join(u", "_s);
        return Reply(rejectCode(request.type));
    }
    // Lives on the stack and owns the widgets below, so they are destroyed on return; the check
    // box must be read before that.
    QDialog dialog(request.parent);
    dialog.setWindowTitle(request.title.isEmpty() ? defaultTitle(request.type) : request.title);
    if (request.options & WindowModal) {
        dialog.setWindowModality(Qt::WindowModal);
    } else {
        dialog.setModal(true);
    }
    auto *layout = new QVBoxLayout(&dialog);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(&dialog);
    const int iconSize = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(dialog.style()->standardIcon(iconOf(request.type)).pixmap(iconSize, iconSize));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new QLabel(request.text, &dialog);
    label->setWordWrap(true);
    label->setOpenExternalLinks(request.options & AllowLink);
    label->setTextInteractionFlags(request.options & AllowLink ? Qt::TextBrowserInteraction : Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
    layout->addLayout(row);
    if (request.type == InformationList) {
        auto *list = new QListWidget(&dialog);
        list->addItems(request.list);
        layout->addWidget(list);
    }
    QCheckBox *dontAsk = nullptr;
    if (!request.dontAskAgainName.isEmpty()) {
        dontAsk = new QCheckBox(isTwoButtonBox(request.type) ? zvTrc("@option:check", "Do not ask again")
                                                             : zvTrc("@option:check", "Do not show this message again"),
                                &dialog);
        layout->addWidget(dontAsk);
    }
    auto *buttons = new QDialogButtonBox(&dialog);
    // Added without text because ZvGuiItem::assign() fills in the face; the role decides whether a
    // click ends in accepted or rejected.
    QPushButton *accept = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    QPushButton *reject = nullptr;
    if (isTwoButtonBox(request.type)) {
        ZvGuiItem::assign(accept, request.primaryButton);
        reject = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
        ZvGuiItem::assign(reject, request.secondaryButton);
    } else {
        ZvGuiItem::assign(accept, ZvStandardGuiItem::ok());
    }
    // Dangerous moves the default to the reject button, so that a hasty Return picks Cancel or the
    // secondary action. On a one-button box reject is null and the flag has no effect: the default
    // stays Ok.
    QPushButton *defaultButton = reject && (request.options & Dangerous) ? reject : accept;
    defaultButton->setDefault(true);
    defaultButton->setFocus();
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Escape and the window's close button count as rejection too, so a two-action question
    // dismissed that way answers SecondaryAction.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return Reply(accepted ? acceptCode(request.type) : rejectCode(request.type), dontAsk && dontAsk->isChecked());
}

ButtonCode run(const Request &request)
{
    if (const auto kept = keptAnswer(request)) {
        return *kept;
    }
    const Handler &handler = *s_handler;
    const Reply reply = handler ? handler(request) : showDialog(request);
    // Applies to an installed handler's reply as well: a scripted Continue with dontAskAgain set
    // is stored, and the next warning with the same name no longer reaches the handler.
    if (reply.dontAskAgain) {
        keepAnswer(request, reply.button);
    }
    return reply.button;
}

// Fills the fields common to all types. The list and the buttons stay empty, so callers set them
// where the type uses them.
Request makeRequest(DialogType type, QWidget *parent, const QString &text, const QString &title,
                    const QString &dontAskAgainName, Options options)
{
    Request request;
    request.type = type;
    request.parent = parent;
    request.text = text;
    request.title = title;
    request.dontAskAgainName = dontAskAgainName;
    request.options = options;
    return request;
}
}

Handler setHandler(Handler handler)
{
    return std::exchange(*s_handler, std::move(handler));
}

void error(QWidget *parent, const QString &text, const QString &title, Options options)
{
    // The empty name means no check box and no kept answer, so an error cannot be silenced.
    run(makeRequest(Error, parent, text, title, QString(), options));
}

void information(QWidget *parent, const QString &text, const QString &title, const QString &dontShowAgainName, Options options)
{
    run(makeRequest(Information, parent, text, title, dontShowAgainName, options));
}

void informationList(QWidget *parent, const QString &text, const QStringList &strlist, const QString &title,
                     const QString &dontShowAgainName, Options options)
{
    Request request = makeRequest(InformationList, parent, text, title, dontShowAgainName, options);
    request.list = strlist;
    run(request);
}

ButtonCode questionTwoActions(QWidget *parent, const QString &text, const QString &title, const ZvGuiItem &primaryAction,
                              const ZvGuiItem &secondaryAction, const QString &dontAskAgainName, Options options)
{
    Request request = makeRequest(QuestionTwoActions, parent, text, title, dontAskAgainName, options);
    request.primaryButton = primaryAction;
    request.secondaryButton = secondaryAction;
    return run(request);
}

ButtonCode warningContinueCancel(QWidget *parent, const QString &text, const QString &title, const ZvGuiItem &buttonContinue,
                                 const ZvGuiItem &buttonCancel, const QString &dontAskAgainName, Options options)
{
    Request request = makeRequest(WarningContinueCancel, parent, text, title, dontAskAgainName, options);
    request.primaryButton = buttonContinue;
    request.secondaryButton = buttonCancel;
    return run(request);
}
}
