// The launcher's settings: a searchable list of sections beside one form, applied or reset as a whole.
import { Dialog } from "@base-ui/react/dialog";
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { chooseFile, failureText, invokeCommand, isDesktopShell, type Privacy, type Settings } from "../../bridge";
import { Button, IconButton } from "../../components/Button";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { Disclosure } from "../../components/Disclosure";
import { FormSection, SectionButtons } from "../../components/forms/FormSections";
import { SelectControl } from "../../components/forms/SelectControl";
import { SettingRow } from "../../components/forms/SettingRow";
import { ChoiceRow } from "../../components/forms/ChoiceControl";
import { SwitchRow } from "../../components/forms/SettingsSwitch";
import { TextField } from "../../components/forms/TextField";
import { useSectionTracking } from "../../components/forms/useSectionTracking";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { SearchField } from "../../components/SearchField";
import { useLeaveGuard } from "../../app/useLeaveGuard";
import { useLauncher, type SocialState } from "../../stores";
import { argumentsFromText, argumentsToText } from "../../lib/argumentLines";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { AccountsSection } from "./AccountsSection";
import { GameWindowControl, invalidWindowField, JavaRuntimeChoice } from "./GameWindowControl";
import {
  DEFAULT_SETTINGS,
  isSettingsDirty,
  JAVA_VERSIONS,
  matchingSections,
  RETENTION_CHOICES,
  retentionValue,
  SECTIONS,
  withJavaOverride,
  type SectionId,
} from "./launcherSettings";
import { MemoryControl } from "./MemoryControl";
import { UpdatePanel } from "../updates/UpdatePanel";
import { UpdatePreferences } from "../updates/UpdatePreferences";
import { changesUpdatePreferences } from "../updates/updatePanel";
import { StoragePanel } from "./StoragePanel";
import "./settings.css";

interface Editing {
  saved: Settings | null;
  working: Settings;
  argumentsText: string;
}

function startFrom(settings: Settings | null): Editing {
  const shown = settings ?? DEFAULT_SETTINGS;
  return { saved: settings, working: shown, argumentsText: argumentsToText(shown.jvmArgs) };
}

function Section({ id, title, children }: { id: SectionId; title: string; children: ReactNode }) {
  return (
    <FormSection id={id} headingId={`settings-section-${id}`} title={title}>
      {children}
    </FormSection>
  );
}

function JavaSection({
  settings,
  onChange,
  onFailure,
  disabled,
}: {
  settings: Settings;
  onChange(change: Partial<Settings>): void;
  /** A picker that could not open. */
  onFailure(error: string): void;
  disabled: boolean;
}) {
  const overrides = settings.javaOverrides;
  const [picked, setPicked] = useState<string>();
  const [custom, setCustom] = useState(Object.keys(overrides).length > 0);
  const version = picked ?? Object.keys(overrides)[0] ?? "21";
  const isCustom = custom || Object.keys(overrides).length > 0;
  const overridden = JAVA_VERSIONS.filter((each) => overrides[each]);

  async function browse() {
    try {
      const path = await chooseFile({ title: `Select Java ${version} executable` });
      if (path !== null) onChange({ javaOverrides: withJavaOverride(overrides, version, path) });
    } catch (failure) {
      onFailure(failureText(failure));
    }
  }

  return (
    <>
      <JavaRuntimeChoice
        custom={isCustom}
        disabled={disabled}
        onChange={(next) => {
          setCustom(next);
          if (!next) onChange({ javaOverrides: {} });
        }}
      />
      {isCustom && (
        <>
          <SettingRow title="Java version">
            <SelectControl
              label="Java version"
              value={version}
              options={JAVA_VERSIONS.map((each) => ({ value: each, label: `Java ${each}` }))}
              disabled={disabled}
              onChange={setPicked}
            />
          </SettingRow>
          <div className="field-with-button" role="group" aria-label={`Java ${version} executable`}>
            <TextField
              label={`Java ${version} executable`}
              placeholder="Automatic"
              value={overrides[version] ?? ""}
              disabled={disabled}
              onChange={(event) =>
                onChange({ javaOverrides: withJavaOverride(overrides, version, event.target.value) })
              }
            />
            {isDesktopShell() && (
              <Button disabled={disabled} onClick={() => void browse()}>
                Browse…
              </Button>
            )}
            <Button
              variant="text"
              disabled={disabled || !overrides[version]}
              onClick={() => onChange({ javaOverrides: withJavaOverride(overrides, version, "") })}
            >
              Reset Java {version}
            </Button>
          </div>
          <p className="field-description">
            Versions without an override use Automatic.
            {overridden.length > 0 && ` Custom: ${overridden.map((each) => `Java ${each}`).join(", ")}`}
          </p>
        </>
      )}
    </>
  );
}

interface PrivacyPatch {
  account: string | undefined;
  baseline: Privacy;
  changes: Partial<Privacy>;
}

/** The privacy edits, kept apart from the settings record: they belong to the account and go to the friends service. */
function usePrivacy(social: SocialState) {
  const [patch, setPatch] = useState<PrivacyPatch | null>(null);
  const current = patch && patch.account === social.account ? patch : null;
  const shown = social.data ? { ...social.data.privacy, ...current?.changes } : undefined;
  const dirty =
    !!current &&
    (Object.keys(current.changes) as (keyof Privacy)[]).some((key) => current.changes[key] !== current.baseline[key]);

  function change(part: Partial<Privacy>) {
    if (!social.data) return;
    const baseline = current?.baseline ?? social.data.privacy;
    setPatch({ account: social.account, baseline, changes: { ...current?.changes, ...part } });
  }

  return { shown, dirty, change, drop: () => setPatch(null) };
}

function PrivacySection({
  social,
  shown,
  onChange,
  disabled,
}: {
  social: SocialState;
  shown: Privacy | undefined;
  onChange(part: Partial<Privacy>): void;
  disabled: boolean;
}) {
  // A saved account that is still connecting is not yet signed in, but asking the player to sign in would mislead.
  const accountPending = useLauncher(({ auth }) => auth.initialLoading || auth.readiness === "pending");
  if (!shown) {
    const loading = social.signedIn ? !social.unavailable : accountPending;
    const text = loading
      ? "Loading privacy settings…"
      : social.signedIn
        ? "Friends service unavailable."
        : "Sign in to manage privacy.";
    return (
      <p className="muted" role="status">
        {text}
      </p>
    );
  }
  const off = disabled || social.busy;
  return (
    <>
      <SwitchRow
        title="Appear online"
        description="Show friends when you’re online or playing, including the modpack, and include you in the online count."
        checked={shown.visible}
        disabled={off}
        onChange={(visible) => onChange({ visible })}
      />
      <SwitchRow
        title="Allow friend requests"
        checked={shown.requests}
        disabled={off}
        onChange={(requests) => onChange({ requests })}
      />
    </>
  );
}

interface SettingsDialogProps {
  open: boolean;
  onClose(): void;
  onClosed(): void;
}

export function SettingsDialog({ open, onClose, onClosed }: SettingsDialogProps) {
  const native = isDesktopShell();
  const [editing, setEditing] = useState<Editing>(() => startFrom(native ? null : DEFAULT_SETTINGS));
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [saving, setSaving] = useState(false);
  const [search, setSearch] = useState("");
  const [discarding, setDiscarding] = useState(false);
  const [javaKey, setJavaKey] = useState(0);
  const scroller = useRef<HTMLDivElement>(null);
  const form = useRef<HTMLFormElement>(null);
  const sectionList = useRef<HTMLElement>(null);
  const matching = matchingSections(search);
  const [current, showSection] = useSectionTracking(
    scroller,
    matching.map(({ id }) => id),
    { margin: 64, offset: 24, lastAtEnd: true },
  );

  const { saved, working, argumentsText } = editing;
  const social = useLauncher((launcher) => launcher.social);
  const privacy = usePrivacy(social);
  const settingsDirty = isSettingsDirty(saved, working, argumentsText);
  const dirty = settingsDirty || privacy.dirty;
  const privacyBlocked = privacy.dirty && (!social.data || social.busy);
  const loading = native && !saved && !error;
  const disabled = (native && !saved) || saving;
  const leave = useLeaveGuard(open && dirty);
  const updates = useLauncher((launcher) => launcher.updates);

  // In a narrow window the section list is one scrolling row, which keeps the current section in sight.
  useEffect(() => {
    sectionList.current
      ?.querySelector('[aria-current="true"]')
      ?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [current]);

  useLiveEffect(
    (live) => {
      if (!open || !native) return;
      setError("");
      invokeCommand("launcher_settings").then(
        (settings) => live() && setEditing(startFrom(settings)),
        (failure: unknown) => live() && setError(failureText(failure)),
      );
    },
    [open, native],
  );

  function change(part: Partial<Settings>) {
    setEditing((held) => ({ ...held, working: { ...held.working, ...part } }));
    setNotice("");
  }

  function reset() {
    privacy.drop();
    setEditing(startFrom(saved));
    setJavaKey((key) => key + 1);
    setError("");
  }

  async function apply(event: FormEvent) {
    event.preventDefault();
    const invalid = invalidWindowField(working.window);
    if (invalid) {
      form.current?.querySelector<HTMLElement>(`[data-field="${invalid}"] input`)?.focus();
      return;
    }
    if (!dirty || saving || privacyBlocked) return;
    if (!native) {
      setEditing({ saved: working, working, argumentsText });
      setNotice("Preview updated for this session.");
      return;
    }
    setSaving(true);
    setError("");
    try {
      if (settingsDirty) {
        const stored = await invokeCommand("save_launcher_settings", {
          settings: { ...working, jvmArgs: argumentsFromText(argumentsText) },
        });
        setEditing(startFrom(stored));
        if (!saved || changesUpdatePreferences(saved, working)) void updates.check();
      }
      if (privacy.dirty && privacy.shown) {
        await social.change({ type: "privacy", ...privacy.shown });
        privacy.drop();
      }
      setNotice("Changes saved.");
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  }

  function requestClose() {
    if (saving) return false;
    if (dirty) {
      setDiscarding(true);
      return false;
    }
    onClose();
  }

  function discard() {
    setDiscarding(false);
    reset();
    if (leave.status === "blocked") leave.proceed?.();
    else onClose();
  }

  const sections: Record<SectionId, ReactNode> = {
    accounts: <AccountsSection native={native} />,
    privacy: <PrivacySection social={social} shown={privacy.shown} onChange={privacy.change} disabled={saving} />,
    launch: (
      <>
        <ChoiceRow
          title="When Minecraft starts"
          value={working.minimizeOnLaunch ? "minimize" : "keep"}
          options={[
            { value: "minimize", label: "Minimize" },
            { value: "keep", label: "Keep open" },
          ]}
          disabled={disabled}
          onChange={(value) => change({ minimizeOnLaunch: value === "minimize" })}
        />
        <SwitchRow
          title="Restore launcher when Minecraft exits"
          checked={working.restoreOnExit}
          disabled={disabled || !working.minimizeOnLaunch}
          onChange={(restoreOnExit) => change({ restoreOnExit })}
        />
      </>
    ),
    memory: (
      <MemoryControl
        mode={working.memoryMode ?? "custom"}
        onModeChange={(memoryMode) => change({ memoryMode })}
        minimumMb={working.memoryMinMb}
        maximumMb={working.memoryMaxMb}
        onRangeChange={(memoryMinMb, memoryMaxMb) => change({ memoryMinMb, memoryMaxMb })}
        recommendationMb={null}
        modded={false}
        disabled={disabled}
      />
    ),
    window: <GameWindowControl value={working.window} disabled={disabled} onChange={(window) => change({ window })} />,
    java: (
      <>
        <JavaSection key={javaKey} settings={working} onChange={change} onFailure={setError} disabled={disabled} />
        <Disclosure title="Advanced JVM arguments">
          <label className="text-field">
            <span>Additional JVM arguments</span>
            <textarea
              rows={4}
              placeholder="One argument per line"
              spellCheck={false}
              value={argumentsText}
              disabled={disabled}
              onChange={(event) => {
                const text = event.target.value;
                setEditing((held) => ({ ...held, argumentsText: text }));
              }}
            />
          </label>
          <p className="field-description">Recommended arguments stay enabled. Set memory in the Memory section.</p>
        </Disclosure>
      </>
    ),
    storage: (
      <>
        <SettingRow title="Automatically clean up" description="Removes cached downloads that no instance uses.">
          <SelectControl
            label="Automatically clean up"
            value={retentionValue(working.cacheRetentionDays)}
            options={RETENTION_CHOICES}
            disabled={disabled}
            onChange={(value) =>
              change({ cacheRetentionDays: RETENTION_CHOICES.find((each) => each.value === value)?.days ?? null })
            }
          />
        </SettingRow>
        <StoragePanel />
      </>
    ),
    updates: (
      <>
        <UpdatePreferences saved={saved ?? working} working={working} disabled={disabled} onChange={change} />
        <div className="settings-update-panel">
          <UpdatePanel />
        </div>
      </>
    ),
  };

  const groups = [...new Set(matching.map(({ group }) => group))];
  const status =
    privacy.dirty && !social.data ? "Reconnect to apply privacy changes." : dirty ? "Unsaved changes" : notice;

  return (
    <>
      <Dialog.Root
        open={open}
        onOpenChange={(next, details) => {
          if (!next && requestClose() === false) details.cancel();
        }}
        onOpenChangeComplete={(next) => !next && onClosed()}
      >
        <Dialog.Portal>
          <Dialog.Backdrop className="dialog-backdrop" forceRender />
          <Dialog.Popup className="dialog settings-dialog" aria-label="Settings">
            <aside className="settings-sidebar">
              <SearchField
                aria-label="Search settings"
                placeholder="Search…"
                autoFocus
                value={search}
                onValueChange={setSearch}
              />
              <nav ref={sectionList} aria-label="Settings sections">
                {groups.map((group) => (
                  <div key={group} className="settings-nav-group">
                    <h3>{group}</h3>
                    <SectionButtons
                      sections={matching.filter((section) => section.group === group)}
                      current={current}
                      onShow={showSection}
                    />
                  </div>
                ))}
              </nav>
            </aside>
            <form ref={form} className="settings-form" noValidate onSubmit={(event) => void apply(event)}>
              <header className="settings-header">
                <Dialog.Title>Settings</Dialog.Title>
                <IconButton aria-label="Close settings" disabled={saving} onClick={() => requestClose()}>
                  <ActionIcon name="close" />
                </IconButton>
              </header>
              {!native && (
                <p className="settings-preview-note">
                  Browser preview. Changes stay in this session; native actions are unavailable.
                </p>
              )}
              <div ref={scroller} className="settings-scroll">
                {loading && (
                  <p className="muted" role="status">
                    Loading settings…
                  </p>
                )}
                {matching.length === 0 && <p className="muted">No settings match “{search}”.</p>}
                {SECTIONS.filter((section) => matching.includes(section)).map(({ id, title }) => (
                  <Section key={id} id={id} title={title}>
                    {sections[id]}
                  </Section>
                ))}
              </div>
              <footer className="save-bar">
                {error && (
                  <span className="error" role="alert">
                    {error}
                  </span>
                )}
                <span className="save-bar-status" role="status">
                  {status}
                </span>
                <Button disabled={!dirty || saving} onClick={reset}>
                  Reset changes
                </Button>
                <Button type="submit" variant="primary" disabled={!dirty || saving || !saved || privacyBlocked}>
                  {saving ? "Saving…" : "Apply changes"}
                </Button>
              </footer>
            </form>
          </Dialog.Popup>
        </Dialog.Portal>
      </Dialog.Root>
      <ConfirmDialog
        open={discarding || leave.status === "blocked"}
        title="Discard unsaved changes?"
        description="Your settings edits will be lost."
        onCancel={() => {
          setDiscarding(false);
          leave.reset?.();
        }}
        onConfirm={discard}
      />
    </>
  );
}
