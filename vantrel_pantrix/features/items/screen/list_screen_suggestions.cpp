// The list screen's part in the empty add field's offer: why each likely item
// is offered, and hiding an item from that offer.
#include "vantrel_pantrix/features/items/screen/list_screen.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_pantrix/features/items/intelligence/due_reason.h"
#include "vantrel_pantrix/features/items/intelligence/hidden_suggestions.h"

QString ListScreenState::dueReasonOf(const Suggestion& suggestion) const
{
    // Typed text offers matches, not items due again: they need no reason.
    if (!addFieldModel->text().trimmed().isEmpty())
        return {};
    const CheckHistory& history = checkOffs().history;
    const auto times = history.constFind(HiddenSuggestions::keyOf(suggestion.name()));
    if (times == history.cend())
        return {};
    const std::shared_ptr<Clock> clock = services.clock;
    return dueReason(*times, currentTime(),
                     [clock](UtcTime at) { return clock ? clock->localOffsetSeconds(at) : 0; });
}

void ListScreenState::hideSuggestion(const QString& name)
{
    const std::shared_ptr<HiddenSuggestions> hidden = services.hidden;
    if (!hidden || HiddenSuggestions::keyOf(name).isEmpty())
        return;
    hidden->hide(name);
    const QString shown = name.trimmed();
    showNotice(u'"' + shown + QStringLiteral("\" will no longer be suggested for an empty field."),
               [hidden, shown] { hidden->unhide(shown); });
}
