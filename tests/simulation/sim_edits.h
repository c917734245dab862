#pragma once

#include <QString>

#include <random>

class OfflineSync;

/// One random edit through the engine's commands, on a random list the device
/// shows: items, stores, sections and lists, every kind the commands offer.
/// Gives a line naming the command, or an empty text when the edit changed nothing.
QString makeRandomEdit(OfflineSync& engine, std::mt19937_64& random);
