#pragma once
// ManagedRoutine: a managed iterator (System.Collections.IEnumerator) run as an engine routine.
//
// Each resume calls MoveNext once and reads Current; the iterator ends the routine when MoveNext answers false.
// What it yields decides the wait:
//
//   null, or any other object   the next frame
//   WaitSeconds                 its seconds of scaled time
//   WaitRealSeconds             its seconds of real time
//   EndOfFrame                  the end of this frame
//   RoutineHandle               until that started routine has ended
//   another IEnumerator         runs it nested, then goes on
//   Waitable                    until its keepWaiting reads false (polled once a frame)
//
// Between resumes only a ManagedRef to the iterator is kept; once its domain is dropped the routine ends at its
// next resume. A managed exception ends the routine and is reported with its owner's path, as any routine error.

#include "engine/routine.h"
#include "scripthost/managed_ref.h"
#include "scripthost/mono_types.h"

namespace garrison {

class ManagedRoutine {
public:
    // A routine that steps `enumerator`; not started (start it on its owner, or co_await it).
    static Routine Run(ManagedRef enumerator);
    // The same, as the record that by-name calls and start calls take over.
    static UnstartedRoutine Make(MonoObject* enumerator);
    // The object implements System.Collections.IEnumerator.
    static bool IsEnumerator(MonoObject* object);
};

} // namespace garrison
