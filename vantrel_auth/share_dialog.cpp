/*
 * Runs the sharing dialog of a list and feeds its member rows to the view. open() loads the
 * members once; share() and revoke() go through change(), which marks the dialog busy, runs the
 * action and reloads. setMembers() hands each successful load to the model, from which the limit
 * is then counted. Since the dialog can be closed or deleted while a coroutine waits, code after a
 * wait checks a QPointer and isShown before it touches members.
 */
#include "vantrel_auth/share_dialog.h"

#include "vantrel_core/api_exception.h"

#include <QPointer>

ShareMembersModel::ShareMembersModel(QObject* parent) : QAbstractListModel(parent) {}

int ShareMembersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

QVariant ShareMembersModel::data(const QModelIndex& index, int role) const
{
    // Rejects the invalid root index and rows past the end, so the element access below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const MemberRecord& m = rows[static_cast<size_t>(index.row())];
    const bool isOwner = m.role == u"owner";
    switch (role) {
    case UserIdRole:
        return m.userId;
    case EmailRole:
        return m.email;
    case TitleRole:
        return m.displayName.value_or(m.email);
    case SubtitleRole:
        return (isOwner ? QStringLiteral("Owner") : QStringLiteral("Can edit")) + QStringLiteral(" · ") + m.email;
    case RemovableRole:
        // Owner rows are never removable, not even for a viewer who is an owner.
        return viewerIsOwner && !isOwner;
    default:
        return {};
    }
}

QHash<int, QByteArray> ShareMembersModel::roleNames() const
{
    return {{UserIdRole, "userId"},
            {EmailRole, "email"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {RemovableRole, "removable"}};
}

void ShareMembersModel::reset(std::vector<MemberRecord> members, bool owner)
{
    beginResetModel();
    rows = std::move(members);
    viewerIsOwner = owner;
    endResetModel();
}

ListShareDialog::ListShareDialog(QString listName, bool owner, int shareLimit, LoadAction load, ShareAction share,
                                 RevokeAction revoke, QObject* parent)
    : QObject(parent),
      listName(std::move(listName)),
      isOwner(owner),
      limit(shareLimit),
      loadAction(std::move(load)),
      shareAction(std::move(share)),
      revokeAction(std::move(revoke)),
      memberModel(new ShareMembersModel(this))
{
}

ListShareDialog::~ListShareDialog() = default;

QString ListShareDialog::title() const { return QStringLiteral("Share \"") + listName + u'"'; }

QString ListShareDialog::explanation() const
{
    if (isOwner)
        return QStringLiteral("People you add can view and edit this list. An address with no account gets one, "
                              "without a password. Whoever signs up with that address first gets the list, so only "
                              "share with people you know.");
    return QStringLiteral("People on this list can view and edit it. Only the owner can change who has access.");
}

std::optional<std::vector<MemberRecord>> ListShareDialog::members() const
{
    if (!membersLoaded)
        return std::nullopt;
    return memberModel->members();
}

void ListShareDialog::setEmail(const QString& email)
{
    if (email == emailText)
        return;
    emailText = email;
    emit emailChanged();
}

bool ListShareDialog::atListShareLimit() const
{
    if (!membersLoaded)
        return false;
    // Owners do not count: with a limit of 2, an owner and two editors give others = 2, and 2 >= 2
    // is at the limit.
    int others = 0;
    for (const MemberRecord& m : memberModel->members())
        if (m.role != u"owner")
            ++others;
    return others >= limit;
}

QString ListShareDialog::limitNotice() const
{
    return QStringLiteral("This list is shared with the most people it can be (") + QString::number(limit)
           + QStringLiteral("). Remove someone to add more.");
}

void ListShareDialog::open()
{
    if (opened)
        return;
    opened = true;
    loadMembers();
}

// Nothing sets isShown back to true, so a closed dialog stays closed.
void ListShareDialog::close() { isShown = false; }

void ListShareDialog::setMembers(std::vector<MemberRecord> members)
{
    // The model and membersLoaded must both be up to date before changed(), because views re-read
    // atLimit and canShare on that signal.
    memberModel->reset(std::move(members), isOwner);
    membersLoaded = true;
    emit changed();
}

QCoro::Task<> ListShareDialog::loadMembers()
{
    QPointer<ListShareDialog> self(this);
    std::vector<MemberRecord> result;
    try {
        result = co_await loadAction();
    } catch (const ApiException& e) {
        if (self && self->isShown) {
            // A failed load keeps the rows already there and adds only the error text.
            self->errorText = e.message;
            emit self->changed();
        }
        co_return;
    }
    if (self && self->isShown)
        self->setMembers(std::move(result));
}

QCoro::Task<> ListShareDialog::change(std::function<QCoro::Task<>()> action, std::function<void()> onDone)
{
    QPointer<ListShareDialog> self(this);
    // Set before the first wait, so a second share() or revoke() is refused while this one runs.
    isBusy = true;
    errorText.reset();
    emit changed();
    try {
        co_await action();
        if (self && self->isShown) {
            if (onDone)
                onDone();
            // loadMembers() handles its own ApiException, so a failed reload still reaches the
            // lines that end the busy state.
            co_await self->loadMembers();
        }
    } catch (const ApiException& e) {
        if (self && self->isShown)
            self->errorText = e.message;
    } catch (...) {
        // Other exceptions are not shown as text: the busy state ends here, then the exception
        // goes on to the task's awaiter.
        if (self && self->isShown) {
            self->isBusy = false;
            emit self->changed();
        }
        throw;
    }
    if (self && self->isShown) {
        self->isBusy = false;
        emit self->changed();
    }
}

void ListShareDialog::share()
{
    if (!canShare())
        return;
    const QString address = emailText.trimmed();
    if (address.isEmpty())
        return;
    QPointer<ListShareDialog> self(this);
    // The lambda owns copies of the action and the address, so they can outlive the dialog. The
    // field is emptied only after success, so a refused address stays there for another try.
    change([action = shareAction, address] { return action(address); },
           [self] {
               if (self)
                   self->setEmail(QString());
           });
}

void ListShareDialog::revoke(const QString& userId)
{
    if (!canRevoke())
        return;
    change([action = revokeAction, userId] { return action(userId); }, {});
}
