#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The offline banner's sentence for the number of changes not yet sent.
QString offlineBannerText(int pending);

/// The texts of the offline and guest banners, for their views.
class Banners : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString guestText READ guestText CONSTANT)
public:
    using QObject::QObject;
    Q_INVOKABLE QString offlineText(int pending) const { return offlineBannerText(pending); }
    QString guestText() const
    {
        return QStringLiteral("Your lists are only on this device. Sign in to keep them on all your devices.");
    }
};
