#pragma once

#include "vantrel_auth/share_dialog.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <memory>

class ListRepository;

/// The sharing dialog bound to one list and the member endpoints of the list
/// service. Membership changes go straight to the service; they are not queued.
class ShareDialog : public ListShareDialog {
    Q_OBJECT
public:
    /// Most people other than owners that a list can be shared with.
    static constexpr int shareLimit = 10;

    ShareDialog(const ShoppingList& list, std::shared_ptr<ListRepository> repository, QObject* parent = nullptr);
};

/// The member record of the dialog for a member of the service.
MemberRecord memberRecordOf(const ListMember& member);
