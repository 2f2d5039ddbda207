// ClsSingleton<T>: the one instance of a program-wide object behind its class's GetSingleton and Free: made on
// first use, deleted by Free. ClsSingletonOwner<T...> is the one owner of several such objects: it makes them at
// its start and frees them at its exit, and keeps them closed from then until it goes, so that code running after
// the exit (a destructor that unregisters from the object) finds none instead of making one that nobody frees.
// The application core is that owner. Not locked: each such object lives on one thread, the application's loop
// (or the test that stands in for it).
#pragma once

template <typename T> class ClsSingleton {
public:
    // The instance, made on first use; null while closed.
    static T* Get()
    {
        if (!s_pInstance && !s_bClosed)
            s_pInstance = new T;
        return s_pInstance;
    }
    // The instance when there is one; never makes it.
    static T* Existing() { return s_pInstance; }
    // Deletes the instance. While its destructor runs, Get still answers the instance that is going.
    static void Free()
    {
        delete s_pInstance;
        s_pInstance = nullptr;
    }
    // Frees the instance, and Get makes none until Open.
    static void Close()
    {
        Free();
        s_bClosed = true;
    }
    static void Open() { s_bClosed = false; }

private:
    static inline T* s_pInstance = nullptr;
    static inline bool s_bClosed = false;
};

template <typename... T> class ClsSingletonOwner {
public:
    ClsSingletonOwner() = default;
    // Opens them again, for a later owner or a test; it frees nothing, as an owner that never exited may have
    // left them in use.
    ~ClsSingletonOwner() { (ClsSingleton<T>::Open(), ...); }
    ClsSingletonOwner(ClsSingletonOwner const&) = delete;
    ClsSingletonOwner& operator=(ClsSingletonOwner const&) = delete;

    // Opens each and makes those named (every one when none is), in the order given; one made before (on first
    // use) is kept, and one not named is made at its first use.
    template <typename... Some> void Make()
    {
        (ClsSingleton<T>::Open(), ...);
        if constexpr (sizeof...(Some) == 0)
            (ClsSingleton<T>::Get(), ...);
        else
            (ClsSingleton<Some>::Get(), ...);
    }
    // Frees and closes each, in the reverse order.
    void Close() { CloseFrom<T...>(); }

private:
    template <typename First, typename... Rest> static void CloseFrom()
    {
        if constexpr (sizeof...(Rest) > 0)
            CloseFrom<Rest...>();
        ClsSingleton<First>::Close();
    }
};
