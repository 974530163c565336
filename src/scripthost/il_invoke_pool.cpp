/*
 * Keeps a list of pending hot method calls and runs the due ones from Update, once a frame. Queue
 * appends a shared entry to the list, and the cancel methods take it out again. The flag
 * interiorFor decides how: outside a pass Cancel erases at once, inside one it only notes the
 * entry in tempRemoveList, which Update checks before a call and EndPass empties. Start has to set
 * the clock before the first Update measures a step.
 */
#include "scripthost/il_invoke_pool.h"

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "scripthost/hot_behaviour_adapter.h"
#include "scripthost/hot_type.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"

#include <algorithm>

namespace garrison {

Handle<ILInvokePool> ILInvokePool::m_s_Instance;

namespace {

// The entry's hot object is still bound to a behaviour adapter that lives.
bool HasLiveAdapter(const ILInvokePool::InvokeInfo& entry) {
    MonoObject* object = entry.typeInstance.Target();
    if (object == nullptr) return false;
    Object* native = HotObject::NativeCounterpart(object);
    return native != nullptr && native->IsAlive() && dynamic_cast<HotBehaviourAdapter*>(native) != nullptr;
}

template <class Pred>
auto FindEntry(std::vector<ILInvokePool::Entry>& list, Pred pred) {
    return std::find_if(list.begin(), list.end(), [&](const ILInvokePool::Entry& e) { return pred(*e); });
}

} // namespace

void ILInvokePool::InvokeInfo::Invoke() const {
    MonoObject* object = typeInstance.Target();
    if (object == nullptr || method == nullptr) return;
    // The called method may drop the domain (a reload); it must outlive the call.
    std::shared_ptr<ScriptDomain> domain = ScriptHostManager::appdomain()->shared_from_this();
    domain->Invoke(method->Method(), object, nullptr);
}

ILInvokePool& ILInvokePool::Instance() {
    if (!m_s_Instance) {
        Handle<SceneObject> holder = SceneObject::Create("ILInvokePool");
        m_s_Instance = holder->AddComponent<ILInvokePool>();
        DontDestroyOnLoad(*holder);
    }
    return *m_s_Instance;
}

void ILInvokePool::Queue(HotMethod* method, MonoObject* object, float delay, float repeatRate) {
    if (method == nullptr) return;
    auto entry = std::make_shared<InvokeInfo>();
    entry->typeInstance = ManagedRef(object, ManagedRef::Strength::Strong);
    entry->method = method;
    entry->frameCount = Time::frameCount();
    entry->delay = delay;
    entry->repeatRate = repeatRate;
    invokeInfoList.push_back(std::move(entry));
}

void ILInvokePool::Invoke(HotMethod* iMethod, MonoObject* typeInstance, float delay) {
    Queue(iMethod, typeInstance, delay, 0);
}

void ILInvokePool::InvokeRepeating(HotMethod* iMethod, MonoObject* typeInstance, float delay, float repeatRate) {
    Queue(iMethod, typeInstance, delay, repeatRate);
}

// Compares shared pointers, so two entries for the same method and object stay distinct.
bool ILInvokePool::Deferred(const Entry& entry) const {
    return std::find(tempRemoveList.begin(), tempRemoveList.end(), entry) != tempRemoveList.end();
}

void ILInvokePool::Cancel(const Entry& entry) {
    // Update walks the list by index, so an erase here would shift entries under it. The Deferred
    // test keeps a second cancel from listing the same entry twice.
    if (interiorFor) {
        if (!Deferred(entry)) tempRemoveList.push_back(entry);
    } else {
        std::erase(invokeInfoList, entry);
    }
}

void ILInvokePool::CancelInvoke(HotMethod* iMethod) {
    if (iMethod == nullptr) return;
    // An entry already cancelled during this pass is passed over, so that a second cancel takes the next one.
    auto it = FindEntry(invokeInfoList, [&](const InvokeInfo& e) { return e.Calls(iMethod); });
    while (it != invokeInfoList.end() && interiorFor && Deferred(*it))
        it = std::find_if(it + 1, invokeInfoList.end(), [&](const Entry& e) { return e->Calls(iMethod); });
    // Cancel gets a copy, because a reference into invokeInfoList would change as std::erase moves
    // the elements.
    if (it != invokeInfoList.end()) Cancel(Entry(*it));
}

void ILInvokePool::CancelInvoke(MonoObject* typeInstance) {
    // Matches are gathered first, since Cancel may erase from the list being walked.
    std::vector<Entry> matching;
    for (const Entry& e : invokeInfoList)
        if (e->IsOf(typeInstance)) matching.push_back(e);
    for (const Entry& e : matching)
        Cancel(e);
}

// An entry cancelled during a pass still counts until EndPass. A one-shot entry is erased before
// its call, so its own method sees false here, while a repeating one sees true.
bool ILInvokePool::IsInvoking(MonoObject* typeInstance, HotMethod* iMethod) const {
    if (iMethod == nullptr) return false;
    return std::any_of(invokeInfoList.begin(), invokeInfoList.end(),
                       [&](const Entry& e) { return e->IsOf(typeInstance) && e->Calls(iMethod); });
}

bool ILInvokePool::IsInvoking(MonoObject* typeInstance) const {
    return std::any_of(invokeInfoList.begin(), invokeInfoList.end(),
                       [&](const Entry& e) { return e->IsOf(typeInstance); });
}

void ILInvokePool::Start() {
    // Without this the first pass would take the whole time since the clock's zero as its step.
    timer = Time::realtimeSinceStartup();
}

void ILInvokePool::Update() {
    double now = Time::realtimeSinceStartup();
    temp_Interval = static_cast<float>(now - timer) * Time::timeScale();
    timer = now;
    interiorFor = true;
    int frame = Time::frameCount();
    // From the last entry to the first: entries queued by a called method land above the walk. An error of a
    // called method ends the pass here; the rest waits for the next frame.
    for (size_t i = invokeInfoList.size(); i-- > 0;) {
        if (i >= invokeInfoList.size()) continue;
        // The copy keeps the entry alive after the list lets go of it, as happens to a one-shot
        // entry before its call.
        Entry entry = invokeInfoList[i];
        temp_InvokeInfo = entry;
        if (!HasLiveAdapter(*entry)) {
            invokeInfoList.erase(invokeInfoList.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        entry->timer += temp_Interval;
        if (entry->frameCount == frame) continue;
        if (entry->delay > entry->timer) continue;
        // With delay 0.5, repeatRate 2 and steps of 0.2, the timer reaches 0.6 on the third pass
        // and the call is due. The timer restarts at 0, dropping the extra 0.1, and the next call
        // waits 2 seconds.
        if (entry->repeatRate != 0) {
            entry->timer = 0;
            entry->delay = entry->repeatRate;
        } else {
            invokeInfoList.erase(invokeInfoList.begin() + static_cast<ptrdiff_t>(i));
        }
        if (!Deferred(entry)) entry->Invoke();
    }
    EndPass();
}

void ILInvokePool::OnDestroy() {
    if (m_s_Instance.IsReadable() && m_s_Instance.Get() == this) m_s_Instance = nullptr;
}

void ILInvokePool::EndPass() {
    for (const Entry& e : tempRemoveList) {
        // A cancelled one-shot entry that came due was already erased by the walk, so it may be
        // missing here.
        auto it = std::find(invokeInfoList.begin(), invokeInfoList.end(), e);
        if (it != invokeInfoList.end()) invokeInfoList.erase(it);
    }
    tempRemoveList.clear();
    temp_InvokeInfo = nullptr;
    interiorFor = false;
}

GARRISON_REFLECT(ILInvokePool) {
    r.Base<Behaviour>();
}

} // namespace garrison
