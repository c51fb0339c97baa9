#include "filters/filteractiondict.h"

#include "filters/filteractionaddtoaddressbook.h"
#include "filters/filteractiondecrypt.h"
#include "filters/filteractionencrypt.h"
#include "filters/filteractionexec.h"
#include "filters/filteractionpipethrough.h"
#include "filters/filteractionplaysound.h"
#include "filters/filteractionsetstatus.h"
#include "filters/filteractionunsetstatus.h"

#include <memory>

using namespace Travik;

FilterActionDict::FilterActionDict()
{
    init();
}

FilterActionDict::~FilterActionDict()
{
    qDeleteAll(mList);
}

const QList<FilterActionDesc *> &FilterActionDict::list() const
{
    return mList;
}

void FilterActionDict::init()
{
    // The order of the action choosers. An action class joins its line when
    // it is written; the list is complete with all 21.
    // insert(FilterActionMove::newAction); // "transfer"
    // insert(FilterActionCopy::newAction); // "copy"
    // insert(FilterActionSetIdentity::newAction); // "set identity"
    insert(FilterActionSetStatus::newAction);
    // insert(FilterActionAddTag::newAction); // "add tag"
    // insert(FilterActionSendFakeDisposition::newAction); // "fake mdn"
    // insert(FilterActionSetTransport::newAction); // "set transport"
    // insert(FilterActionReplyTo::newAction); // "set Reply-To"
    // insert(FilterActionRedirect::newAction); // "redirect"
    // insert(FilterActionSendReceipt::newAction); // "confirm delivery"
    insert(FilterActionExec::newAction);
    insert(FilterActionPipeThrough::newAction);
    // insert(FilterActionRemoveHeader::newAction); // "remove header"
    // insert(FilterActionAddHeader::newAction); // "add header"
    // insert(FilterActionRewriteHeader::newAction); // "rewrite header"
    insert(FilterActionPlaySound::newAction);
    insert(FilterActionAddToAddressBook::newAction);
    // insert(FilterActionDelete::newAction); // "delete"
    insert(FilterActionUnsetStatus::newAction);
    insert(FilterActionEncrypt::newAction);
    insert(FilterActionDecrypt::newAction);
}

void FilterActionDict::insert(FilterActionFactory factory)
{
    const std::unique_ptr<FilterAction> action(factory());
    if (!action) {
        return;
    }
    auto *desc = new FilterActionDesc{action->label(), action->name(), factory};
    QMultiHash::insert(desc->name, desc);
    QMultiHash::insert(desc->label, desc);
    mList.append(desc);
}
