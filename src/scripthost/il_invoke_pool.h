#pragma once
// ILInvokePool: delayed and repeating calls of hot methods, the timer pool behind the hot behaviours' Invoke,
// InvokeRepeating, CancelInvoke and IsInvoking.
//
// One behaviour on a scene object of its own that survives scene loads. Once a frame (the pass) it advances
// every entry by the real seconds since the previous pass times the time scale and calls the hot methods that
// are due, walking from the last entry to the first. An entry queued during a frame waits for the next one;
// entries queued during a pass are not visited in it; cancellations made during a pass apply at its end, and a
// cancelled entry is not called even when due. An entry whose hot object is no longer bound to a live
// behaviour adapter is dropped without a call. Main thread only.
//
// CancelInvoke(method) cancels the first entry of that method in queue order, whichever object it belongs to.

#include "engine/component.h"
#include "scripthost/managed_ref.h"
#include "scripthost/mono_types.h"

#include <memory>
#include <vector>

namespace garrison {

class HotMethod;

class ILInvokePool : public Behaviour {
public:
    // One queued call.
    struct InvokeInfo {
        ManagedRef typeInstance; // the hot object called
        HotMethod* method = nullptr;
        int32_t frameCount = 0; // the engine frame it was queued in
        float delay = 0;        // seconds to wait before the next call
        float timer = 0;        // seconds accumulated since queueing or the last repeat
        float repeatRate = 0;   // 0: a one-shot call

        // Calls the method on the hot object with no arguments through the current script domain.
        void Invoke() const;
        bool IsOf(MonoObject* object) const { return object != nullptr && typeInstance.Target() == object; }
        // The same method, of a domain that is still live (a dropped domain's methods are gone).
        bool Calls(const HotMethod* other) const { return method == other && !typeInstance.IsInert(); }
    };
    using Entry = std::shared_ptr<InvokeInfo>;

    // The pool, made on first use (and again when it was destroyed) on a scene object "ILInvokePool".
    static ILInvokePool& Instance();

    // A null method is ignored.
    void Invoke(HotMethod* iMethod, MonoObject* typeInstance, float delay);
    void InvokeRepeating(HotMethod* iMethod, MonoObject* typeInstance, float delay, float repeatRate);
    // The first entry of that method in queue order, of any object; at most one entry.
    void CancelInvoke(HotMethod* iMethod);
    // Every entry of that hot object.
    void CancelInvoke(MonoObject* typeInstance);
    bool IsInvoking(MonoObject* typeInstance, HotMethod* iMethod) const;
    bool IsInvoking(MonoObject* typeInstance) const;

    std::vector<Entry> invokeInfoList; // in queueing order
    std::vector<Entry> tempRemoveList; // cancellations made during a pass
    double timer = 0;                  // the real-time clock at the previous pass (double: a float clock loses
                                       // frame-sized steps after a few hours)
    float temp_Interval = 0;           // this pass's scaled step
    Entry temp_InvokeInfo;             // the entry being handled; null outside a pass
    bool interiorFor = false;          // a pass is running

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Queue(HotMethod* method, MonoObject* object, float delay, float repeatRate);
    void Cancel(const Entry& entry);
    bool Deferred(const Entry& entry) const;
    void EndPass();

    static Handle<ILInvokePool> m_s_Instance;
};

} // namespace garrison
