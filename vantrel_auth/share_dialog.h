#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

/// A person with access to a list, as the sharing dialog shows them.
struct MemberRecord {
    QString userId;
    QString email;
    QString role;
    std::optional<QString> displayName;

    bool operator==(const MemberRecord&) const = default;
};

/// The people with access to a list, in the order the service gave them.
class ShareMembersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Members belong to a share dialog")
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1, ///< the member's user id
        EmailRole,                     ///< the e-mail address
        TitleRole,                     ///< display name, or the e-mail address when there is none
        SubtitleRole,                  ///< "Owner" or "Can edit", " · ", the e-mail address
        RemovableRole,                 ///< the current user may take this member's access away
    };

    explicit ShareMembersModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Replaces every member (a full reload).
    void reset(std::vector<MemberRecord> members, bool viewerIsOwner);
    const std::vector<MemberRecord>& members() const { return rows; }

private:
    std::vector<MemberRecord> rows;
    bool viewerIsOwner = false;
};

/// The sharing dialog of one list. It knows nothing of the list service: it
/// works through three actions and a limit that it is given. Every change runs
/// with the dialog busy, and the member list is always reloaded from the load
/// action afterwards, never patched locally.
class ListShareDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A share dialog is made for a list")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool owner READ owner CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(int shareLimit READ shareLimit CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(ShareMembersModel* members READ membersModel CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool atLimit READ atListShareLimit NOTIFY changed)
    Q_PROPERTY(QString limitNotice READ limitNotice CONSTANT)
    Q_PROPERTY(bool canShare READ canShare NOTIFY changed)
    Q_PROPERTY(bool canRevoke READ canRevoke NOTIFY changed)
public:
    using LoadAction = std::function<QCoro::Task<std::vector<MemberRecord>>()>;
    using ShareAction = std::function<QCoro::Task<>(QString email)>;
    using RevokeAction = std::function<QCoro::Task<>(QString userId)>;

    ListShareDialog(QString listName, bool owner, int shareLimit, LoadAction load, ShareAction share,
                    RevokeAction revoke, QObject* parent = nullptr);
    ~ListShareDialog() override;

    QString title() const;
    bool owner() const { return isOwner; }
    QString explanation() const;
    int shareLimit() const { return limit; }
    bool loaded() const { return membersLoaded; }
    ShareMembersModel* membersModel() const { return memberModel; }
    /// The members, none until the first load has succeeded.
    std::optional<std::vector<MemberRecord>> members() const;
    QString error() const { return errorText.value_or(QString()); }
    bool hasError() const { return errorText.has_value(); }
    bool busy() const { return isBusy; }
    QString email() const { return emailText; }
    void setEmail(const QString& email);
    /// At least `shareLimit` members other than owners (0 while not loaded).
    bool atListShareLimit() const;
    QString limitNotice() const;
    /// The e-mail field and the Share button are enabled.
    bool canShare() const { return isOwner && !isBusy && !atListShareLimit(); }
    /// The remove buttons are enabled.
    bool canRevoke() const { return isOwner && !isBusy; }

    /// Loads the members; runs once when the dialog opens.
    Q_INVOKABLE void open();
    /// Shares the list with the address in the e-mail field.
    Q_INVOKABLE void share();
    /// Takes a member's access away.
    Q_INVOKABLE void revoke(const QString& userId);
    /// The dialog is no longer shown: late results are dropped from now on.
    Q_INVOKABLE void close();
    bool shown() const { return isShown; }

    /// Completes when the membership change or load in progress has ended (for callers that wait).
    QCoro::Task<> loadMembers();
    QCoro::Task<> change(std::function<QCoro::Task<>()> action, std::function<void()> onDone);

signals:
    void changed();
    void emailChanged();

private:
    void setMembers(std::vector<MemberRecord> members);

    QString listName;
    bool isOwner;
    int limit;
    LoadAction loadAction;
    ShareAction shareAction;
    RevokeAction revokeAction;
    ShareMembersModel* memberModel;
    bool membersLoaded = false;
    std::optional<QString> errorText;
    bool isBusy = false;
    bool isShown = true;
    bool opened = false;
    QString emailText;
};
