#pragma once

#include <QByteArray>

/// A cryptographically secure source of random bytes.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual QByteArray bytes(int count) = 0;
};

/// The operating system's secure generator.
class SystemRandomSource final : public RandomSource {
public:
    QByteArray bytes(int count) override;
};
