#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <compare>
#include <optional>

/// An instant in UTC with microsecond resolution (QDateTime holds only milliseconds).
class UtcTime {
public:
    constexpr UtcTime() = default;

    static constexpr UtcTime fromMicros(qint64 micros) { return UtcTime(micros); }
    static constexpr UtcTime fromMillis(qint64 millis) { return UtcTime(millis * 1000); }
    static UtcTime fromDateTime(const QDateTime& dateTime);
    /// The current time of the system clock.
    static UtcTime systemNow();

    constexpr qint64 micros() const { return m_micros; }
    constexpr qint64 millis() const { return m_micros >= 0 ? m_micros / 1000 : -((-m_micros + 999) / 1000); }
    QDateTime toDateTime() const;

    /// "YYYY-MM-DDTHH:MM:SS.mmmZ", with three more digits when the microsecond part is not zero.
    QString toIso() const;
    /// Any ISO-8601 instant with "Z" or an offset ("+01:00", "+0100", "+01"); a text without
    /// one is read as UTC. Fractions beyond microseconds are cut. Absent when not valid.
    static std::optional<UtcTime> parseIso(QStringView text);

    constexpr UtcTime operator+(std::chrono::microseconds d) const { return UtcTime(m_micros + d.count()); }
    constexpr UtcTime operator-(std::chrono::microseconds d) const { return UtcTime(m_micros - d.count()); }
    constexpr std::chrono::microseconds operator-(UtcTime other) const
    {
        return std::chrono::microseconds(m_micros - other.m_micros);
    }
    constexpr auto operator<=>(const UtcTime&) const = default;

private:
    constexpr explicit UtcTime(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};
