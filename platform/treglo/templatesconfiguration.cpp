/*
 * Shows one text editor per kind of message and moves the texts between the editors and the
 * configuration. The public load functions differ only in the list of group names they build;
 * Private::load() then searches that list for each kind and fills the editors. The save functions
 * write the editors to a single group, without regard to where the texts came from. The Kind value
 * ties it all together, as it indexes the keys, the tab titles and the editors.
 */
#include "treglo/templatesconfiguration.h"

#include "treglo/templatesconfig_p.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace
{
constexpr int kindCount = 4;

QString keyOf(int kind)
{
    // The order must match the Kind enum, since the value is used as the index: keyOf(2) is
    // "ReplyAll". There is no range check, so kind must be 0 to 3.
    static const std::array<QString, kindCount> keys = {u"NewMessage"_s, u"Reply"_s, u"ReplyAll"_s, u"Forward"_s};
    return keys[kind];
}

QString builtInText(int kind)
{
    switch (kind) {
    case Treglo::TemplatesConfiguration::NewMessage:
        return u"%REM=\"Default new message template\"%-\n%BLANK"_s;
    case Treglo::TemplatesConfiguration::Reply:
        return u"%CURSOR\nOn %ODATE %OTIMELONG %OFROMNAME wrote:\n%QUOTE"_s;
    case Treglo::TemplatesConfiguration::ReplyAll:
        return u"%CURSOR\nOn %ODATE %OTIMELONG you wrote:\n%QUOTE"_s;
    // Forward is the one kind left here.
    default:
        return u"\n----------  Forwarded Message  ----------\n\nSubject: %OFULLSUBJECT\nFrom: %OFROMADDR\n\n%TEXT\n-----------------------------------------"_s;
    }
}

QString identityName(uint identity)
{
    return u"IDENTITY_"_s + QString::number(identity);
}
}

class Treglo::TemplatesConfiguration::Private
{
public:
    // Indexed by Kind and filled by the constructor, so load() and save() can use the pointers
    // unchecked. The widgets belong to their Qt parents.
    std::array<QPlainTextEdit *, kindCount> edits{};
    QLabel *helpLabel = nullptr;

    // The text of the group, or of the fall-backs after it.
    static QString read(const QStringList &groups, int kind)
    {
        for (const QString &name : groups) {
            const ZvConfigGroup group = templatesGroup(name);
            // The test is for the key, not for a non-empty text, so a template saved as empty
            // still ends the search. Each kind is searched on its own: with the groups "42",
            // "IDENTITY_7" and "Global", Reply may come from the folder while Forward comes from
            // the global set.
            if (group.hasKey(keyOf(kind))) {
                return group.readEntry(keyOf(kind), QString());
            }
        }
        return builtInText(kind);
    }

    void load(TemplatesConfiguration *q, const QStringList &groups)
    {
        for (int kind = 0; kind < kindCount; ++kind) {
            edits[kind]->setPlainText(read(groups, kind));
        }
        // Setting the texts may already have raised changed() through the editors' textChanged;
        // this last one comes when all four editors hold their new text.
        Q_EMIT q->changed();
    }

    void save(const QString &name) const
    {
        ZvConfigGroup group = templatesGroup(name);
        // All four texts are written, including those that load() took from a fall-back. A folder
        // that is loaded and saved thus gets copies of its own and stops following its identity or
        // the global set.
        for (int kind = 0; kind < kindCount; ++kind) {
            group.writeEntry(keyOf(kind), edits[kind]->toPlainText());
        }
        group.sync();
    }
};

Treglo::TemplatesConfiguration::TemplatesConfiguration(QWidget *parent, const QString &name)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    // Same order as the Kind enum, because the loop below pairs titles and keys by index.
    const std::array<QString, kindCount> titles = {
        zvTrc("@title:tab", "New Message"),
        zvTrc("@title:tab", "Reply to Sender"),
        zvTrc("@title:tab", "Reply to All / Reply to List"),
        zvTrc("@title:tab", "Forward Message"),
    };
    for (int kind = 0; kind < kindCount; ++kind) {
        auto *edit = new QPlainTextEdit(tabs);
        edit->setObjectName(keyOf(kind));
        tabs->addTab(edit, titles[kind]);
        // Connected to the signal itself, so typing, load() and setText() all reach listeners the
        // same way.
        connect(edit, &QPlainTextEdit::textChanged, this, &TemplatesConfiguration::changed);
        d->edits[kind] = edit;
    }
    d->helpLabel = new QLabel(zvTr("How does this work?"), this);
    d->helpLabel->setToolTip(zvTr("Each tab holds the text of one kind of message; %CURSOR marks where the cursor starts, %QUOTE "
                                  "the quoted original, %TEXT the original's text."));
    // The label is a child of this widget but not in its layout, so it stays hidden until
    // helpLabel() hands it out to be placed.
    d->helpLabel->hide();
}

Treglo::TemplatesConfiguration::~TemplatesConfiguration() = default;

QLabel *Treglo::TemplatesConfiguration::helpLabel() const
{
    d->helpLabel->show();
    return d->helpLabel;
}

void Treglo::TemplatesConfiguration::loadFromFolder(const QString &folderId, uint identity)
{
    QStringList groups = {folderId};
    // Identity 0 means none here: folder "42" with identity 0 searches "42", then "Global", then
    // the built-in texts.
    if (identity != 0) {
        groups.append(identityName(identity));
    }
    groups.append(u"Global"_s);
    d->load(this, groups);
}

void Treglo::TemplatesConfiguration::saveToFolder(const QString &folderId)
{
    d->save(folderId);
}

void Treglo::TemplatesConfiguration::loadFromIdentity(uint identity)
{
    d->load(this, {identityName(identity), u"Global"_s});
}

void Treglo::TemplatesConfiguration::saveToIdentity(uint identity)
{
    d->save(identityName(identity));
}

void Treglo::TemplatesConfiguration::loadFromGlobal()
{
    d->load(this, {u"Global"_s});
}

void Treglo::TemplatesConfiguration::saveToGlobal()
{
    d->save(u"Global"_s);
}

QString Treglo::TemplatesConfiguration::text(Kind kind) const
{
    return d->edits[kind]->toPlainText();
}

void Treglo::TemplatesConfiguration::setText(Kind kind, const QString &text)
{
    d->edits[kind]->setPlainText(text);
}
