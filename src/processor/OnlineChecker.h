#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace torva::online
{
/** A newer release as a verified manifest describes it. */
struct UpdateInfo
{
    juce::String latest;
    juce::String released;
    juce::String download;
    juce::StringArray notes;
    bool critical = false;
};

/** The outcome of the last check that reached the network. */
enum UpdateStatus : int
{
    idle = 0,
    upToDate = 1,
    available = 2,
    failed = 3
};

/** Whether `latest` names a later version than `current`: both are trimmed
    and split at every "."; each piece counts as the decimal number its
    leading blanks, sign and digits spell (no digits: 0; a missing piece: 0);
    the first piece that differs decides. An empty `latest` is never newer. */
bool isNewerVersion (const juce::String& latest, const juce::String& current);

/** Whether a stored "lastUpdateCheck" text is less than 24 hours before
    `now` (milliseconds since 1970): now minus the stamp is at most 86399999.
    A stamp in the future counts as recent; text that does not start with a
    number, or a number outside the 64-bit range, reads as 0. */
bool checkIsRecent (const juce::String& storedStamp, juce::int64 now);

/** Whether the text is an address the manifest may be fetched from: https
    with a host. */
bool isAllowedUpdateUrl (const juce::String& text);

/** The process-wide update check: fetches the signed manifest on a
    background job, at most once in 24 hours unless the user asks, and
    announces a finished check with a change message on the message thread. */
class UpdateChecker : public juce::ChangeBroadcaster
{
public:
    /** The checker, created on first use; lives until process exit. */
    static UpdateChecker& instance();

    ~UpdateChecker() override;

    /** Message thread, at each editor creation. Starts the automatic check
        once per process when "checkForUpdates" is on; returns at once. */
    void checkIfDue();

    /** Message thread, when the user asks. Starts a forced check whose end is
        always announced; dropped while a check job is running. */
    void checkNow();

    /** One check on the calling thread (the update job's). Returns whether a
        newer version is known afterwards. Once the job is asked to stop it no
        longer touches the settings, and a transfer cut short by that request
        leaves the status as it was. */
    bool runCheck (bool force);

    /** The transport; replaceable (tests do), the system never replaces it.
        Set it only while no check job runs. */
    std::function<juce::String (const juce::URL&, const juce::String&, int)> fetch;

    /** The built-in update signing key; the setting "updatePublicKey", when
        present, takes its place. */
    const juce::RSAKey updateKey;

    const juce::String currentVersion { TORVA_VERSION_STRING };

    /** Guards info and hasUpdate together; readers copy both under it. */
    std::mutex infoLock;
    UpdateInfo info;
    bool hasUpdate = false;

    std::atomic<bool> checkedThisSession { false };

    /** An UpdateStatus value, stored after infoLock is released. */
    std::atomic<int> status { idle };

private:
    UpdateChecker();

    bool currentHasUpdate();
    bool fail();
    void postChangeMessage();

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

/** Message thread, when the last editor closes. Asks the running check job
    to stop (its transfer is cancelled) and waits up to stopWaitMs for it to
    end, then deletes it. A job that does not end in time (only possible with
    a replaced fetch that ignores the request) is never killed: it is set
    aside, finishes on its own and is deleted by a later start or stop. */
void stopJobs();

/** How long stopJobs waits for a running job. */
inline constexpr int stopWaitMs = 6000;

/** Whether any check job's thread is still running, the one in the slot or
    one set aside by stopJobs. Takes the job slot's lock. */
bool anyJobRunning();
} // namespace torva::online
