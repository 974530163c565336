#pragma once
// WriteFaults: the tests' way to make a disk fail. Every file that the update writes into the hot folder (a
// file, the local list, a piece of the archive download) asks it once, just before its first byte, whether the
// write may go ahead; when the answer is no, the writer fails as on a full disk (errno ENOSPC) and takes its own
// error path. Nothing fails unless a test arms it; it then counts the writes since it was armed:
//
//     WriteFaults::Arm(3);       // the third write from now fails
//     WriteFaults::Arm(3, true); // the third and every later one fail: the disk has filled up
//     WriteFaults::Arm(0);       // nothing fails; Count() still counts
//
// Any thread may ask (the archive is downloaded on a thread of its own).

namespace garrison {

class WriteFaults {
public:
    // Counts one write; false, with errno set to ENOSPC, when it is to fail.
    static bool Allow();
    // Restarts the count at 0 and fails write `nth` (1-based; 0 fails none), and with `fromThenOn` every write
    // after it as well.
    static void Arm(int nth, bool fromThenOn = false);
    // Writes counted since the last Arm.
    static int Count();
};

} // namespace garrison
