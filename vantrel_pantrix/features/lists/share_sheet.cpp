/*
 * Connects the general sharing dialog to the list repository. The constructor hands the dialog
 * three callbacks, to load members, share and revoke, and each starts a coroutine that waits for
 * the repository; loaded members are converted to the dialog's records on the way.
 */
#include "vantrel_pantrix/features/lists/share_sheet.h"

#include "vantrel_pantrix/features/lists/list_repository.h"

namespace {

// The parameters are values on purpose: the coroutine's frame then owns the repository pointer and
// the id, and they outlast the callback that started it.
QCoro::Task<std::vector<MemberRecord>> fetchMemberRecords(std::shared_ptr<ListRepository> repository, QString listId)
{
    const std::vector<ListMember> members = co_await repository->fetchMembers(listId);
    std::vector<MemberRecord> records;
    records.reserve(members.size());
    for (const ListMember& m : members)
        records.push_back(memberRecordOf(m));
    co_return records;
}

QCoro::Task<> shareWith(std::shared_ptr<ListRepository> repository, QString listId, QString email)
{
    co_await repository->shareList(listId, email);
}

QCoro::Task<> revokeAccess(std::shared_ptr<ListRepository> repository, QString listId, QString userId)
{
    co_await repository->revokeMember(listId, userId);
}

} // namespace

MemberRecord memberRecordOf(const ListMember& member)
{
    return {member.userId, member.email, member.role, member.displayName};
}

// The callbacks capture copies of the repository pointer and the list id, not the list, which may
// be gone when they run. Name and role are fixed at construction.
ShareDialog::ShareDialog(const ShoppingList& list, std::shared_ptr<ListRepository> repository, QObject* parent)
    : ListShareDialog(
          list.name, list.role == u"owner", shareLimit,
          [repository, id = list.id] { return fetchMemberRecords(repository, id); },
          [repository, id = list.id](QString email) { return shareWith(repository, id, std::move(email)); },
          [repository, id = list.id](QString userId) { return revokeAccess(repository, id, std::move(userId)); },
          parent)
{
}
