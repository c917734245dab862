#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

// The dependency container: named providers of plain values, notifiers and
// asynchronous values. A provider's value is created on first use and kept
// until the container goes away; a provider that watches another is rebuilt
// (its old value disposed first) when that one gives a new value.

class ProviderContainer;
class ProviderBase;
class Ref;

/// Raised when a provider that the app must override is read without an override.
class UnimplementedProviderError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Raised when providers depend on each other in a circle.
class ProviderCycleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace provider_detail {

struct Element;
using Listener = std::function<void(const std::any& previous, const std::any& next)>;
using Builder = std::function<void(Element&, Ref&)>;

struct Element {
    const ProviderBase* provider = nullptr;
    std::any value;   // what watch and read give
    std::any holder;  // the notifier object of a notifier provider
    std::exception_ptr error;
    std::vector<Element*> dependents;   // elements that watch this one
    std::vector<Element*> dependencies; // elements this one watches
    std::vector<std::function<void()>> disposers;
    std::map<quint64, Listener> listeners;
    std::shared_ptr<int> generation = std::make_shared<int>(0); // bumped on every rebuild
    bool building = false;
};

template <class T>
bool sameValue(const std::any& a, const std::any& b)
{
    const T* x = std::any_cast<T>(&a);
    const T* y = std::any_cast<T>(&b);
    if (!x || !y)
        return false;
    if constexpr (std::equality_comparable<T>)
        return *x == *y;
    else
        return false;
}

} // namespace provider_detail

/// Replaces how one provider is built, for the whole container.
struct Override {
    const ProviderBase* provider;
    provider_detail::Builder build;
};

/// Every provider: a name and how its value is built.
class ProviderBase {
public:
    explicit ProviderBase(const char* name) : m_name(name) {}
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    virtual ~ProviderBase() = default;

    const char* name() const { return m_name; }

    /// Builds the value of the provider into the element.
    virtual void build(provider_detail::Element& element, Ref& ref) const = 0;
    /// Whether two values are the same, so that watchers need not be rebuilt.
    virtual bool sameValue(const std::any& a, const std::any& b) const = 0;

private:
    const char* m_name;
};

/// A provider of a plain value (objects are handed out as shared pointers).
template <class T>
class Provider final : public ProviderBase {
public:
    using Value = T;
    using Create = std::function<T(Ref&)>;

    Provider(const char* name, Create create) : ProviderBase(name), m_create(std::move(create)) {}

    void build(provider_detail::Element& element, Ref& ref) const override { element.value = m_create(ref); }
    bool sameValue(const std::any& a, const std::any& b) const override
    {
        return provider_detail::sameValue<T>(a, b);
    }

    Override overrideWithValue(T value) const
    {
        return {this, [value](provider_detail::Element& e, Ref&) { e.value = value; }};
    }
    Override overrideWith(Create create) const
    {
        return {this, [create](provider_detail::Element& e, Ref& ref) { e.value = create(ref); }};
    }

private:
    Create m_create;
};

/// A provider of a notifier: a QObject that owns a state and signals its changes.
/// Watching or reading it gives the state; `notifier` gives the object.
template <class N, class S>
class NotifierProvider final : public ProviderBase {
public:
    using Value = S;
    using Notifier = N;
    using Create = std::function<std::shared_ptr<N>(Ref&)>;
    using Getter = S (N::*)() const;
    using Signal = void (N::*)();

    NotifierProvider(const char* name, Create create, Getter state, Signal changed)
        : ProviderBase(name), m_create(std::move(create)), m_state(state), m_changed(changed)
    {
    }

    void build(provider_detail::Element& element, Ref& ref) const override;
    bool sameValue(const std::any&, const std::any&) const override { return false; }

    Override overrideWith(Create create) const
    {
        return {this, [this, create](provider_detail::Element& e, Ref& ref) { attach(e, ref, create(ref)); }};
    }

private:
    void attach(provider_detail::Element& element, Ref& ref, std::shared_ptr<N> notifier) const;

    Create m_create;
    Getter m_state;
    Signal m_changed;
};

/// The state of an asynchronous value: loading, a value, or an error.
template <class T>
struct AsyncValue {
    enum class Kind { Loading, Data, Error };
    Kind kind = Kind::Loading;
    std::optional<T> value;
    QString error;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T v) { return {Kind::Data, std::move(v), {}}; }
    static AsyncValue failure(QString message) { return {Kind::Error, std::nullopt, std::move(message)}; }
    bool isLoading() const { return kind == Kind::Loading; }
    bool hasError() const { return kind == Kind::Error; }
    bool operator==(const AsyncValue&) const = default;
};

/// A provider of a value computed asynchronously once (per build).
template <class T>
class FutureProvider final : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Create = std::function<QFuture<T>(Ref&)>;

    FutureProvider(const char* name, Create create) : ProviderBase(name), m_create(std::move(create)) {}

    void build(provider_detail::Element& element, Ref& ref) const override;
    bool sameValue(const std::any& a, const std::any& b) const override
    {
        return provider_detail::sameValue<Value>(a, b);
    }
    Override overrideWithValue(T value) const
    {
        return {this, [value](provider_detail::Element& e, Ref&) { e.value = Value::data(value); }};
    }

private:
    Create m_create;
};

/// Closes a listener when it goes away.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    explicit ProviderSubscription(std::function<void()> close) : m_close(std::move(close)) {}
    ProviderSubscription(ProviderSubscription&& other) noexcept : m_close(std::exchange(other.m_close, {})) {}
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept
    {
        close();
        m_close = std::exchange(other.m_close, {});
        return *this;
    }
    ~ProviderSubscription() { close(); }
    void close()
    {
        if (auto c = std::exchange(m_close, {}))
            c();
    }

private:
    std::function<void()> m_close;
};

/// The root scope: owns every provider's value for its lifetime.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <class P>
    typename P::Value read(const P& provider)
    {
        return std::any_cast<typename P::Value>(valueOf(element(provider)));
    }

    template <class N, class S>
    std::shared_ptr<N> notifier(const NotifierProvider<N, S>& provider)
    {
        auto& e = element(provider);
        valueOf(e);
        return std::any_cast<std::shared_ptr<N>>(e.holder);
    }

    /// Calls `onChange(previous, next)` on every new value of the provider until
    /// the subscription is closed.
    template <class P>
    ProviderSubscription listen(const P& provider,
                                std::function<void(const typename P::Value&, const typename P::Value&)> onChange,
                                bool fireImmediately = false);

    /// Disposes the provider's value and builds it again now (watchers follow).
    void invalidate(const ProviderBase& provider);
    /// Whether the provider's value has been created.
    bool exists(const ProviderBase& provider) const;

    /// Object on whose thread notifier signals and future continuations are delivered.
    QObject* context() const { return m_context.get(); }

    // Used by providers and Ref.
    provider_detail::Element& element(const ProviderBase& provider);
    const std::any& valueOf(provider_detail::Element& element);
    void addDependency(provider_detail::Element& dependent, provider_detail::Element& dependency);
    quint64 addListener(provider_detail::Element& element, provider_detail::Listener listener);
    void removeListener(const ProviderBase* provider, quint64 id);
    /// Sets a new value of an element: tells its listeners and rebuilds its watchers.
    void setValue(provider_detail::Element& element, std::any value);

private:
    void buildElement(provider_detail::Element& element);
    void rebuild(provider_detail::Element& element);
    void notifyChanged(provider_detail::Element& element, const std::any& previous);
    void dispose(provider_detail::Element& element);

    std::map<const ProviderBase*, provider_detail::Builder> m_overrides;
    std::map<const ProviderBase*, std::unique_ptr<provider_detail::Element>> m_elements;
    std::vector<provider_detail::Element*> m_order; // creation order, disposed in reverse
    std::unique_ptr<QObject> m_context;
    quint64 m_nextListenerId = 1;
    bool m_disposing = false;
};

/// What a provider's build function sees: the container, seen from one provider.
class Ref {
public:
    Ref(ProviderContainer& container, provider_detail::Element& self) : m_container(container), m_self(self) {}

    /// Gives the provider's value and rebuilds this one when it changes.
    template <class P>
    typename P::Value watch(const P& provider)
    {
        auto& dependency = m_container.element(provider);
        const auto& value = m_container.valueOf(dependency);
        m_container.addDependency(m_self, dependency);
        return std::any_cast<typename P::Value>(value);
    }

    /// Gives the provider's value once.
    template <class P>
    typename P::Value read(const P& provider)
    {
        return m_container.read(provider);
    }

    template <class N, class S>
    std::shared_ptr<N> notifier(const NotifierProvider<N, S>& provider)
    {
        return m_container.notifier(provider);
    }

    /// Runs `onChange` on every new value of the provider, as long as this
    /// provider's value lives; this one is not rebuilt.
    template <class P>
    void listen(const P& provider, std::function<void(const typename P::Value&, const typename P::Value&)> onChange)
    {
        auto sub = std::make_shared<ProviderSubscription>(m_container.listen(provider, std::move(onChange)));
        onDispose([sub] { sub->close(); });
    }

    /// Runs when this provider's value is disposed (rebuild or container end).
    void onDispose(std::function<void()> callback) { m_self.disposers.push_back(std::move(callback)); }

    ProviderContainer& container() { return m_container; }

    /// Stays true while the value being built now has not been disposed.
    std::function<bool()> aliveCheck() const
    {
        std::weak_ptr<int> gen = m_self.generation;
        const int at = *m_self.generation;
        return [gen, at] {
            auto g = gen.lock();
            return g && *g == at;
        };
    }
    provider_detail::Element& self() { return m_self; }

private:
    ProviderContainer& m_container;
    provider_detail::Element& m_self;
};

template <class P>
ProviderSubscription ProviderContainer::listen(
    const P& provider, std::function<void(const typename P::Value&, const typename P::Value&)> onChange,
    bool fireImmediately)
{
    using V = typename P::Value;
    auto& e = element(provider);
    const auto& current = valueOf(e);
    if (fireImmediately)
        onChange(std::any_cast<V>(current), std::any_cast<V>(current));
    const quint64 id = addListener(e, [onChange](const std::any& previous, const std::any& next) {
        onChange(std::any_cast<V>(previous), std::any_cast<V>(next));
    });
    const ProviderBase* key = &provider;
    return ProviderSubscription([this, key, id] { removeListener(key, id); });
}

template <class N, class S>
void NotifierProvider<N, S>::build(provider_detail::Element& element, Ref& ref) const
{
    attach(element, ref, m_create(ref));
}

template <class N, class S>
void NotifierProvider<N, S>::attach(provider_detail::Element& element, Ref& ref, std::shared_ptr<N> notifier) const
{
    element.holder = notifier;
    element.value = ((*notifier).*m_state)();
    ProviderContainer* container = &ref.container();
    const auto getter = m_state;
    provider_detail::Element* e = &element;
    auto alive = ref.aliveCheck();
    const auto connection = QObject::connect(notifier.get(), m_changed, container->context(), [=] {
        if (!alive())
            return;
        container->setValue(*e, std::any(((*notifier).*getter)()));
    });
    ref.onDispose([connection] { QObject::disconnect(connection); });
}

template <class T>
void FutureProvider<T>::build(provider_detail::Element& element, Ref& ref) const
{
    element.value = Value::loading();
    QFuture<T> future = m_create(ref);
    ProviderContainer* container = &ref.container();
    provider_detail::Element* e = &element;
    auto alive = ref.aliveCheck();
    future
        .then(container->context(),
              [=](T result) {
                  if (alive())
                      container->setValue(*e, std::any(Value::data(std::move(result))));
              })
        .onFailed(container->context(), [=](const std::exception& failure) {
            if (alive())
                container->setValue(*e, std::any(Value::failure(QString::fromUtf8(failure.what()))));
        })
        .onFailed(container->context(), [=] {
            if (alive())
                container->setValue(*e, std::any(Value::failure(QStringLiteral("Unknown error"))));
        });
}
