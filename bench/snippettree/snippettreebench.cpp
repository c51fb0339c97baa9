// What a user with many text snippets waits for when the composer shows its
// snippet tree, at 250, 1,000, 4,000 and 16,000 snippets (groups of 25, each
// snippet with a text and a subject): the snippet file read into the model,
// then the tree view built, one action per snippet registered for
// shortcuts, and shown (the shortest of three runs).
//
//   build-rel/bench/snippettree/snippettreebench [--sizes=250,1000] [--max=4000]

#include "snippets/snippetfile.h"
#include "snippets/snippetsmodel.h"
#include "snippets/snippetsmodel_p.h"
#include "snippets/snippettreeview.h"

#include "zvwidgets/zvactioncollection.h"

#include "support/scalingtable.h"


#include <memory>

using namespace Travik;
using TravikBench::milliseconds;
using TravikBench::settle;

namespace
{
void writeSnippets(int count)
{
    SnippetFile::Content content;
    for (int i = 0; i < count; ++i) {
        if (i % 25 == 0) {
            content.groups.append({QStringLiteral("Group %1").arg(i / 25), {}});
        }
        SnippetFile::Snippet snippet;
        snippet.name = QStringLiteral("Answer number %1").arg(i);
        snippet.text = QStringLiteral("Dear %FULLNAME, thank you for message %1.").arg(i);
        snippet.subject = QStringLiteral("Re: question %1").arg(i);
        content.groups.last().snippets.append(snippet);
    }
    if (!SnippetFile::write(QString(), content)) {
        qFatal("cannot write the snippet file");
    }
}

void run(TravikBench::ScalingTable &table, int sizeIndex, int snippets)
{
    writeSnippets(snippets);
    resetSnippetsModelForTests();
    table.record(QStringLiteral("snippet file load"), sizeIndex, milliseconds([] {
                     SnippetsModel::instance();
                 }));
    std::unique_ptr<ZvActionCollection> actions;
    std::unique_ptr<SnippetTreeView> view;
    table.record(QStringLiteral("snippet tree view show"), sizeIndex, TravikBench::shortestOf(3, [&] {
                     view.reset();
                     actions = std::make_unique<ZvActionCollection>();
                     return milliseconds([&] {
                         view = std::make_unique<SnippetTreeView>(actions.get());
                         view->resize(300, 600);
                         view->show();
                         settle();
                     });
                 }));
    if (actions->actions().size() < snippets) {
        qFatal("%d actions for %d snippets", int(actions->actions().size()), snippets);
    }
    table.record(QStringLiteral("snippet tree view close"), sizeIndex, milliseconds([&] {
                     view.reset();
                 }));
}
}

int main(int argc, char **argv)
{
    return TravikBench::runAtSizes(argc, argv, QStringLiteral("Snippet tree"), QStringLiteral("snippets"), {250, 1000, 4000, 16000}, run);
}
