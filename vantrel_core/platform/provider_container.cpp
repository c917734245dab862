/*
 * Builds provider values on first use, caches them and carries changes through a graph of elements
 * linked in both directions. A new value comes in through `setValue` or out of `rebuild`; both
 * lead to `notifyChanged`, which calls listeners first and then rebuilds the watchers, so a change
 * travels depth-first. Elements stay at the same address until the destructor and are reused by
 * rebuilds, which is what lets the links and provider callbacks hold raw pointers to them.
 */
#include "provider_container.h"

#include <algorithm>

using provider_detail::Element;

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : m_context(std::make_unique<QObject>())
{
    // If a provider is overridden twice, the last override wins.
    for (auto& o : overrides)
        m_overrides[o.provider] = std::move(o.build);
}

ProviderContainer::~ProviderContainer()
{
    // From here on `setValue` and `rebuild` return at once, so a disposer that causes a change
    // cannot start new builds.
    m_disposing = true;
    // Watchers are created after what they watch, so the reverse order drops
    // each value before the values it depends on.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        dispose(**it);
    // Deleting the context drops the connections and queued calls bound to it while the elements
    // they point to still exist.
    m_context.reset();
    m_order.clear();
    m_elements.clear();
}

Element& ProviderContainer::element(const ProviderBase& provider)
{
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        return *it->second;
    auto created = std::make_unique<Element>();
    created->provider = &provider;
    Element& e = *created;
    // Registered before it is built, so a provider that reaches itself finds this element marked
    // as building and gets ProviderCycleError from `valueOf` instead of recursing without end.
    m_elements.emplace(&provider, std::move(created));
    buildElement(e);
    // Added after the build, so whatever the build created comes first: if A reads a new B, the
    // order is B, A, and teardown disposes A before B.
    m_order.push_back(&e);
    return e;
}

const std::any& ProviderContainer::valueOf(Element& element)
{
    if (element.building)
        throw ProviderCycleError(std::string("Provider depends on itself: ") + element.provider->name());
    // A failed build is cached too: reads rethrow the same exception until a rebuild or `setValue`
    // replaces it.
    if (element.error)
        std::rethrow_exception(element.error);
    return element.value;
}

void ProviderContainer::buildElement(Element& element)
{
    Ref ref(*this, element);
    element.building = true;
    element.error = nullptr;
    try {
        auto o = m_overrides.find(element.provider);
        if (o != m_overrides.end())
            o->second(element, ref);
        else
            element.provider->build(element, ref);
    } catch (...) {
        element.value.reset();
        element.error = std::current_exception();
    }
    element.building = false;
}

void ProviderContainer::addDependency(Element& dependent, Element& dependency)
{
    // Watching the same provider twice must leave one link, or a single change would rebuild the
    // watcher twice.
    if (std::find(dependency.dependents.begin(), dependency.dependents.end(), &dependent) == dependency.dependents.end())
        dependency.dependents.push_back(&dependent);
    if (std::find(dependent.dependencies.begin(), dependent.dependencies.end(), &dependency) == dependent.dependencies.end())
        dependent.dependencies.push_back(&dependency);
}

quint64 ProviderContainer::addListener(Element& element, provider_detail::Listener listener)
{
    const quint64 id = m_nextListenerId++;
    element.listeners.emplace(id, std::move(listener));
    return id;
}

void ProviderContainer::removeListener(const ProviderBase* provider, quint64 id)
{
    auto it = m_elements.find(provider);
    if (it != m_elements.end())
        it->second->listeners.erase(id);
}

bool ProviderContainer::exists(const ProviderBase& provider) const { return m_elements.count(&provider) > 0; }

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    auto it = m_elements.find(&provider);
    if (it != m_elements.end())
        rebuild(*it->second);
}

void ProviderContainer::setValue(Element& element, std::any value)
{
    if (m_disposing)
        return;
    std::any previous = std::exchange(element.value, std::move(value));
    element.error = nullptr;
    notifyChanged(element, previous);
}

void ProviderContainer::notifyChanged(Element& element, const std::any& previous)
{
    // Listeners may close subscriptions or add new ones while they run.
    // A value that failed to build has nothing to hand to listeners; its
    // watchers still rebuild and see the failure.
    std::vector<quint64> ids;
    // `previous` is empty after a failed build, and listeners cast both values to the provider's
    // type, which would throw on an empty one.
    if (!element.error && previous.has_value()) {
        for (const auto& [id, _] : element.listeners)
            ids.push_back(id);
    }
    // Going by the ids collected above skips a listener closed during this round and leaves one
    // added meanwhile for the next change.
    for (quint64 id : ids) {
        auto it = element.listeners.find(id);
        if (it == element.listeners.end())
            continue;
        // Copied, so a listener that closes its own subscription does not destroy the function
        // while it runs.
        auto listener = it->second;
        listener(previous, element.value);
    }
    // A rebuild unlinks the watcher and links it again, which changes the list, so the loop walks
    // a copy.
    const auto dependents = element.dependents;
    for (Element* d : dependents) {
        // A watcher rebuilt earlier in this round may have stopped watching.
        if (std::find(element.dependents.begin(), element.dependents.end(), d) != element.dependents.end())
            rebuild(*d);
    }
}

void ProviderContainer::rebuild(Element& element)
{
    if (m_disposing || element.building)
        return;
    std::any previous = element.value;
    const bool hadError = element.error != nullptr;
    dispose(element);
    buildElement(element);
    // An equal result, say 5 rebuilt as 5, stops the change here and spares the watchers. Going
    // into or out of a failure is passed on regardless.
    if (hadError || element.error || !element.provider->sameValue(previous, element.value))
        notifyChanged(element, previous);
}

void ProviderContainer::dispose(Element& element)
{
    // Pending asynchronous work of the old value checks this and drops its result.
    element.generation = std::make_shared<int>(*element.generation + 1);
    // Disposers run newest first, while `holder` still keeps the notifier object.
    auto disposers = std::move(element.disposers);
    element.disposers.clear();
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it)
        (*it)();
    for (Element* dependency : element.dependencies) {
        auto& list = dependency->dependents;
        list.erase(std::remove(list.begin(), list.end(), &element), list.end());
    }
    element.dependencies.clear();
    element.holder.reset();
}
