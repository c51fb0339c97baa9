/*
 * Builds the table through which filter actions are looked up and created. The constructor runs
 * init(), which passes one factory per action class to insert(); that makes a descriptor and files
 * it in the hash and in the list. The hash serves lookups by key, while the list keeps the order
 * of registration and is the one used for clean-up.
 */
#include "filters/filteractiondict.h"

#include "filters/filteractionaddtag.h"
#include "filters/filteractionaddtoaddressbook.h"
#include "filters/filteractionaddheader.h"
#include "filters/filteractioncopy.h"
#include "filters/filteractiondecrypt.h"
#include "filters/filteractiondelete.h"
#include "filters/filteractionencrypt.h"
#include "filters/filteractionmove.h"
#include "filters/filteractionredirect.h"
#include "filters/filteractionremoveheader.h"
#include "filters/filteractionreplyto.h"
#include "filters/filteractionrewriteheader.h"
#include "filters/filteractionsendfakedisposition.h"
#include "filters/filteractionsendreceipt.h"
#include "filters/filteractionsetidentity.h"
#include "filters/filteractionsettransport.h"
#include "filters/filteractionexec.h"
#include "filters/filteractionpipethrough.h"
#include "filters/filteractionplaysound.h"
#include "filters/filteractionsetstatus.h"
#include "filters/filteractionunsetstatus.h"

#include <memory>

using namespace Travik;

FilterActionDict::FilterActionDict()
{
    // During construction this calls the init() of this class, even if a subclass overrides it.
    init();
}

FilterActionDict::~FilterActionDict()
{
    // Deletes through the list, where a descriptor stands once. In the hash it stands under two
    // keys and would be deleted twice.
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
    insert(FilterActionMove::newAction);
    insert(FilterActionCopy::newAction);
    insert(FilterActionSetIdentity::newAction);
    insert(FilterActionSetStatus::newAction);
    insert(FilterActionAddTag::newAction);
    insert(FilterActionSendFakeDisposition::newAction);
    insert(FilterActionSetTransport::newAction);
    insert(FilterActionReplyTo::newAction);
    insert(FilterActionRedirect::newAction);
    insert(FilterActionSendReceipt::newAction);
    insert(FilterActionExec::newAction);
    insert(FilterActionPipeThrough::newAction);
    insert(FilterActionRemoveHeader::newAction);
    insert(FilterActionAddHeader::newAction);
    insert(FilterActionRewriteHeader::newAction);
    insert(FilterActionPlaySound::newAction);
    insert(FilterActionAddToAddressBook::newAction);
    insert(FilterActionDelete::newAction);
    insert(FilterActionUnsetStatus::newAction);
    insert(FilterActionEncrypt::newAction);
    insert(FilterActionDecrypt::newAction);
}

void FilterActionDict::insert(FilterActionFactory factory)
{
    // A throwaway instance, needed just for its label and name; it is destroyed on return and the
    // factory is what stays.
    const std::unique_ptr<FilterAction> action(factory());
    if (!action) {
        return;
    }
    auto *desc = new FilterActionDesc{action->label(), action->name(), factory};
    // Two entries share one descriptor: the decrypt action is found under "decrypt" and under its
    // translated label. The class name is spelled out because the one-argument insert() hides that
    // of the base class.
    QMultiHash::insert(desc->name, desc);
    QMultiHash::insert(desc->label, desc);
    mList.append(desc);
}
