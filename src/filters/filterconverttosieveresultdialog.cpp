/*
 * Builds a dialog around one script editor and connects it to saving and sharing. setScriptText()
 * fills the editor, and from then on its document is the only copy of the script: slotSave() reads
 * it on a click, and the share menu reads it through the editor pointer it was given. Results of
 * sharing come back by signal to the message widget above the editor. The dialog's size is
 * restored at the end of the constructor and saved in the destructor.
 */
#include "filters/filterconverttosieveresultdialog.h"

#include "filters/filterconverttosievesharvamenuwidget.h"
#include "kernel/dialogsize_p.h"
#include "kernel/widgetaccess_p.h"

#include "edrik/plaintexteditorwidget.h"
#include "halvex/halvexutil.h"
#include "halvex/sharvamenuwidget.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvsyntaxhighlighting/repository.h"
#include "zvsyntaxhighlighting/syntaxhighlighter.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Travik;

namespace
{
// The one key for the stored size. Restoring and saving must both use it, or a saved size would
// not be found again; the static is built on the first call.
const QString &sieveResultDialogSizeGroup()
{
    static const QString group = QStringLiteral("FilterConvertToSieveResultDialog");
    return group;
}
}

class TRAVIK_NO_EXPORT FilterConvertToSieveResultDialog::Private
{
public:
    // Both widgets are children of the dialog, which deletes them; these pointers do not own.
    Edrik::PlainTextEditorWidget *editor = nullptr;
    Halvex::SharvaMenuMessageWidget *shareMessageWidget = nullptr;
    // Kept for as long as Private lives, since the highlighter's definition and theme are taken
    // from it.
    ZvSyntaxHighlighting::Repository syntaxRepo;
};

FilterConvertToSieveResultDialog::FilterConvertToSieveResultDialog(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    setWindowTitle(zvTrc("@title:window", "Convert to Sieve Script"));
    setModal(true);
    auto *topLayout = new QVBoxLayout(this);

    d->shareMessageWidget = new Halvex::SharvaMenuMessageWidget(this);
    topLayout->addWidget(d->shareMessageWidget);

    d->editor = new Edrik::PlainTextEditorWidget(this);
    d->editor->setObjectName(QStringLiteral("editor"));
    // The script may be edited before it is saved; its editor keeps Tab.
    letCtrlTabLeave(d->editor->editor());
    nameField(d->editor, zvTrc("@info accessible name of the editor of a Sieve script", "Sieve script"));
    topLayout->addWidget(d->editor);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonbox"));
    // Close has the reject role, so the box reports it as rejected() and the dialog ends through
    // reject().
    connect(buttonBox, &QDialogButtonBox::rejected, this, &FilterConvertToSieveResultDialog::reject);

    auto *saveButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), zvTr("Save…"), buttonBox);
    saveButton->setObjectName(QStringLiteral("savebutton"));
    // Enter presses Save when the focus is on a widget that leaves the key to the dialog; in the
    // editor it starts a new line.
    saveButton->setDefault(true);
    // A button with the action role neither accepts nor rejects, so the dialog stays open after
    // saving and the script can still be edited or shared.
    buttonBox->addButton(saveButton, QDialogButtonBox::ActionRole);
    connect(saveButton, &QPushButton::clicked, this, &FilterConvertToSieveResultDialog::slotSave);

    auto *shareButton = new QPushButton(QIcon::fromTheme(QStringLiteral("document-share")), zvTrc("@action:button", "Share…"), buttonBox);
    shareButton->setObjectName(QStringLiteral("sharebutton"));
    buttonBox->addButton(shareButton, QDialogButtonBox::ActionRole);
    topLayout->addWidget(buttonBox);
    // Tab goes along the buttons as they are laid out. The box hands the
    // focus it is given to the first button added to it; Tab would stop at
    // the box before Close and come to Save twice.
    buttonBox->setFocusProxy(nullptr);
    chainTabOrder({d->editor, saveButton, shareButton, buttonBox});

    // The editor's spell checking would mark every Sieve keyword; the
    // stand-in editor checks nothing, so there is nothing to switch off.
    auto *highlighter = new ZvSyntaxHighlighting::SyntaxHighlighter(d->editor->editor()->document());
    highlighter->setDefinition(d->syntaxRepo.definitionForName(QStringLiteral("Sieve")));
    // Lightness runs from 0 to 255: a white base has 255 and takes the light theme, a base of
    // #202020 has 32 and takes the dark one. The palette is read once, while the dialog is built.
    highlighter->setTheme(palette().color(QPalette::Base).lightness() < 128
                              ? d->syntaxRepo.defaultTheme(ZvSyntaxHighlighting::Repository::DarkTheme)
                              : d->syntaxRepo.defaultTheme(ZvSyntaxHighlighting::Repository::LightTheme));

    auto *shareMenu = new FilterconverttosieveSharvaMenuWidget(this, this);
    connect(shareMenu, &Halvex::SharvaMenuWidget::shareError, d->shareMessageWidget, &Halvex::SharvaMenuMessageWidget::slotShareError);
    connect(shareMenu, &Halvex::SharvaMenuWidget::shareSuccess, d->shareMessageWidget, &Halvex::SharvaMenuMessageWidget::slotShareSuccess);
    // The menu gets the editor and not its text, because the script is set after construction and
    // may be edited until it is shared.
    shareMenu->setEditorWidget(d->editor->editor());
    // With a menu set, a click on the button opens it, so clicked needs no connection here.
    shareButton->setMenu(shareMenu->menu());

    restoreDialogSize(this, sieveResultDialogSizeGroup(), QSize(500, 300));
}

FilterConvertToSieveResultDialog::~FilterConvertToSieveResultDialog()
{
    // The size must be read in this body, while the dialog is still a whole widget; the base
    // destructors run after it.
    saveDialogSize(this, sieveResultDialogSizeGroup());
}

void FilterConvertToSieveResultDialog::setScriptText(const QString &script)
{
    d->editor->setPlainText(script);
}

void FilterConvertToSieveResultDialog::slotSave()
{
    // The text is taken from the document at this moment, so edits made in the dialog are saved
    // too.
    Halvex::Util::saveTextAs(d->editor->editor()->document()->toPlainText(), zvTr("Sieve Files (*.siv);;All Files (*)"), this, QUrl(),
                             zvTrc("@title:window", "Convert to Script Sieve"));
}
