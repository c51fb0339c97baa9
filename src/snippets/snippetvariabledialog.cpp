/*
 * Asks for one variable's value and, on OK, updates the caller's map of saved values before the
 * dialog closes. The constructor keeps the token and a pointer to that map; slotAccepted() is the
 * one place that writes to it, so cancelling leaves the map as it was. The caller reads the
 * entered text through variableValue() while the dialog object still exists. The dialog's size is
 * restored at the end of construction and saved on destruction.
 */
#include "snippets/snippetvariabledialog.h"

#include "kernel/dialogsize_p.h"
#include "kernel/widgetaccess_p.h"

#include "edrik/plaintexteditorwidget.h"
#include "zvi18n/zvlocalizedstring.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Travik
{
namespace
{
// Used for both restoring and saving the size; the two calls must name the same group or the saved
// size is not found again.
const QString SnippetVariableDialogSizeGroup = u"SnippetVariableDialog"_s;
}

class TRAVIK_NO_EXPORT SnippetVariableDialog::Private
{
public:
    QString variableName;
    // Borrowed from the caller and allowed to be null, in which case nothing is stored. Otherwise
    // it must stay valid until the dialog has been accepted.
    QMap<QString, QString> *variables = nullptr;
    Edrik::PlainTextEditorWidget *variableValueText = nullptr;
    QCheckBox *saveVariable = nullptr;
};

SnippetVariableDialog::SnippetVariableDialog(const QString &variableName, QMap<QString, QString> *variables,
                                             QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->variableName = variableName;
    d->variables = variables;
    setWindowTitle(zvTrc("@title:window", "Enter Values for Variables"));

    auto *mainLayout = new QVBoxLayout(this);
    auto *label = new QLabel(zvTrc("@label:textbox", "Enter the replacement values for '%1':", variableName), this);
    label->setObjectName(u"label"_s);
    mainLayout->addWidget(label);

    d->variableValueText = new Edrik::PlainTextEditorWidget(this);
    d->variableValueText->setObjectName(u"variableValueText"_s);
    mainLayout->addWidget(d->variableValueText);
    labelField(label, d->variableValueText);

    d->saveVariable = new QCheckBox(zvTrc("@option:check", "Make value &default"), this);
    d->saveVariable->setObjectName(u"saveVariable"_s);
    d->saveVariable->setChecked(false);
    d->saveVariable->setToolTip(zvTrc("@info:tooltip",
                                      "Enable this to save the value entered to the right as the default value "
                                      "for this variable"));
    d->saveVariable->setWhatsThis(zvTrc("@info:whatsthis",
                                        "If you enable this option, the value entered to the right will be saved. "
                                        "If you use the same variable later, even in another snippet, the value "
                                        "entered to the right will be the default value for that variable."));
    mainLayout->addWidget(d->saveVariable);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(u"buttonBox"_s);
    QPushButton *okButton = buttonBox->button(QDialogButtonBox::Ok);
    okButton->setDefault(true);
    // Plain Return starts a new line in the value editor, so confirming from there needs a
    // shortcut of its own.
    okButton->setShortcut(Qt::CTRL | Qt::Key_Return);
    // Goes through slotAccepted() and not straight to accept(), or the saved values would never be
    // updated.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &SnippetVariableDialog::slotAccepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &SnippetVariableDialog::reject);
    mainLayout->addWidget(buttonBox);

    d->variableValueText->setFocus();
    // The value keeps Tab, since a value may hold tabs.
    letCtrlTabLeave(d->variableValueText->editor());

    restoreDialogSize(this, SnippetVariableDialogSizeGroup, QSize(300, 350));
}

// Saving here covers accepted and cancelled dialogs alike. The child widgets and the private data
// still exist while this body runs.
SnippetVariableDialog::~SnippetVariableDialog()
{
    saveDialogSize(this, SnippetVariableDialogSizeGroup);
}

// Reads the editor directly, so the text is returned whether or not the box is ticked.
QString SnippetVariableDialog::variableValue() const
{
    return d->variableValueText->toPlainText();
}

bool SnippetVariableDialog::saveVariableIsChecked() const
{
    return d->saveVariable->isChecked();
}

void SnippetVariableDialog::slotAccepted()
{
    // With the token "$city$" and the text "Oslo", a ticked box stores "$city$" -> "Oslo",
    // replacing any earlier value. An unticked box removes the "$city$" entry, so an earlier
    // default is forgotten; removing a missing entry does nothing.
    if (d->variables) {
        if (d->saveVariable->isChecked()) {
            d->variables->insert(d->variableName, d->variableValueText->toPlainText());
        } else {
            d->variables->remove(d->variableName);
        }
    }
    // Comes after the map update, so whoever reacts to the dialog being accepted already finds the
    // new values.
    accept();
}
}
