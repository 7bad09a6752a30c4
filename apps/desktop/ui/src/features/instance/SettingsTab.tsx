// The Settings tab: the working copy of the instance as one form, saved or reverted as a whole.
import { useRef, useState, type FormEvent, type ReactNode } from "react";
import { chooseFile, type Instance, type LoaderKind } from "../../bridge";
import { Button } from "../../components/Button";
import { FormSection, SectionButtons } from "../../components/forms/FormSections";
import { SearchableSelect } from "../../components/forms/SearchableSelect";
import { SelectControl } from "../../components/forms/SelectControl";
import { SettingRow } from "../../components/forms/SettingRow";
import { SwitchRow } from "../../components/forms/SettingsSwitch";
import { TextField } from "../../components/forms/TextField";
import { useSectionTracking } from "../../components/forms/useSectionTracking";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { ScrollArea } from "../../components/ScrollArea";
import { LOADER_NAMES } from "../../lib/loaderLabel";
import { useLauncher } from "../../stores";
import { GameVersionSelect } from "../create-instance/GameVersionSelect";
import { GameWindowControl, invalidWindowField, JavaRuntimeChoice } from "../settings/GameWindowControl";
import { MemoryControl } from "../settings/MemoryControl";
import type { InstanceDraft } from "./instanceDraft";
import { loaderVersionOptions } from "./loaderChoice";
import { useInstancePage } from "./useInstanceEditor";

const SECTIONS = [
  { id: "general", title: "General" },
  { id: "memory", title: "Memory" },
  { id: "window", title: "Game window" },
  { id: "java", title: "Java" },
  { id: "files", title: "Files" },
] as const;

const DEFAULT_WINDOW = { width: 1280, height: 720, fullscreen: false };
const LOADERS: LoaderKind[] = ["vanilla", "fabric", "forge", "neoforge"];

function Section({ id, title, children }: { id: string; title: string; children: ReactNode }) {
  return (
    <FormSection id={id} headingId={`instance-section-${id}`} title={title}>
      {children}
    </FormSection>
  );
}

/** The first field, in the form's order, that keeps the form from being saved. */
function firstInvalidField(draft: InstanceDraft): string | null {
  if (draft.name.trim() === "") return "name";
  const window = draft.window && invalidWindowField(draft.window);
  if (window) return window;
  if (draft.java.mode === "explicit" && draft.java.path.trim() === "") return "java-path";
  return draft.directory.trim() === "" ? "directory" : null;
}

function PackVersions({ draft }: { draft: Instance }) {
  const { loader } = draft;
  return (
    <dl className="pack-versions" aria-label="Versions set by the modpack">
      <div>
        <dt>Minecraft version</dt>
        <dd>
          <ActionIcon name="lock" size={13} />
          {draft.game_version}
        </dd>
      </div>
      <div>
        <dt>Loader</dt>
        <dd>{LOADER_NAMES[loader.kind]}</dd>
      </div>
      {loader.kind !== "vanilla" && (
        <div>
          <dt>Loader version</dt>
          <dd>{loader.version}</dd>
        </div>
      )}
    </dl>
  );
}

function GeneralSection({ disabled }: { disabled: boolean }) {
  const { draft, edit, loaderVersions, instance } = useInstancePage();
  const catalog = useLauncher(({ catalog }) => catalog);
  const { loader } = draft;
  const versions = loaderVersions.answer?.versions ?? [];
  const current = loader.kind === "vanilla" ? "" : loader.version;

  return (
    <Section id="general" title="General">
      <div data-field="name">
        <TextField
          label="Name"
          required
          value={draft.name}
          disabled={disabled}
          onChange={(event) => edit({ name: event.target.value })}
        />
      </div>
      {instance.pack ? (
        <PackVersions draft={draft} />
      ) : (
        <div className="form-grid">
          <GameVersionSelect
            versions={catalog.versions}
            value={draft.game_version}
            loading={catalog.loading}
            disabled={disabled}
            onChange={(game_version) => edit({ game_version })}
          />
          <SelectControl
            label="Loader"
            showLabel
            value={loader.kind}
            options={LOADERS.map((kind) => ({ value: kind, label: LOADER_NAMES[kind] }))}
            disabled={disabled}
            onChange={(kind) => edit({ loader: kind === "vanilla" ? { kind } : { kind, version: "" } })}
          />
          {loader.kind !== "vanilla" && (
            <SearchableSelect
              label="Loader version"
              showLabel
              value={current}
              options={loaderVersionOptions(versions, current, loaderVersions.loading)}
              disabled={disabled || loaderVersions.loading}
              onChange={(version) => edit({ loader: { kind: loader.kind, version } })}
            />
          )}
        </div>
      )}
    </Section>
  );
}

function JavaSection({ disabled }: { disabled: boolean }) {
  const { draft, edit, action } = useInstancePage();
  const { java } = draft;

  function browse() {
    void action.run(async () => {
      const path = await chooseFile({ title: "Select Java executable" });
      if (path !== null) edit({ java: { mode: "explicit", path } });
    });
  }

  return (
    <Section id="java" title="Java">
      <JavaRuntimeChoice
        custom={java.mode === "explicit"}
        disabled={disabled}
        onChange={(custom) => edit({ java: custom ? { mode: "explicit", path: "" } : { mode: "auto" } })}
      />
      {java.mode === "explicit" && (
        <div className="field-with-button" data-field="java-path" role="group" aria-label="Java executable">
          <TextField
            label="Java executable"
            required
            value={java.path}
            disabled={disabled}
            onChange={(event) => edit({ java: { mode: "explicit", path: event.target.value } })}
          />
          <Button disabled={disabled} onClick={browse}>
            Browse…
          </Button>
        </div>
      )}
      <h3 className="form-subheading">Advanced JVM arguments</h3>
      <div className="form-grid arguments">
        <label className="text-field">
          <span>Preset arguments</span>
          <textarea
            rows={4}
            spellCheck={false}
            value={draft.presetArguments}
            disabled={disabled}
            onChange={(event) => edit({ presetArguments: event.target.value })}
          />
        </label>
        <label className="text-field">
          <span>Custom arguments</span>
          <textarea
            rows={4}
            spellCheck={false}
            value={draft.customArguments}
            disabled={disabled}
            onChange={(event) => edit({ customArguments: event.target.value })}
          />
        </label>
      </div>
      <p className="field-description">
        One argument per line. Custom arguments override matching presets. Set memory in the Memory section.
      </p>
    </Section>
  );
}

function FilesSection({ disabled, onDelete }: { disabled: boolean; onDelete: () => void }) {
  const { draft, edit, action, verify, locked } = useInstancePage();

  function browse() {
    void action.run(async () => {
      const directory = await chooseFile({ title: "Select game directory", directory: true });
      if (directory !== null) edit({ directory });
    });
  }

  return (
    <Section id="files" title="Files">
      <div className="field-with-button" data-field="directory" role="group" aria-label="Game directory">
        <TextField
          label="Game directory"
          required
          value={draft.directory}
          disabled={disabled}
          hint="Changing the directory leaves existing worlds and mods in their original folder."
          onChange={(event) => edit({ directory: event.target.value })}
        />
        <Button disabled={disabled} onClick={browse}>
          Browse…
        </Button>
      </div>
      <SettingRow title="Repair installation" description="Checks the game’s files and downloads what is missing.">
        <Button disabled={locked} onClick={() => verify()}>
          <ActionIcon name="verify" size={14} />
          Verify files
        </Button>
      </SettingRow>
      <SettingRow title="Delete instance" description="Removes the instance and its folder.">
        <Button variant="danger" disabled={locked} onClick={onDelete}>
          Delete…
        </Button>
      </SettingRow>
    </Section>
  );
}

export function SettingsTab({ onDelete }: { onDelete: () => void }) {
  const editor = useInstancePage();
  const { draft, edit, dirty, locked, lockReason, loaderChoicePending, action, revert, saveIfDirty } = editor;
  const form = useRef<HTMLFormElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const ids = SECTIONS.map(({ id }) => id);
  const [current, showSection] = useSectionTracking(scroller, ids, { margin: 48, offset: 0, lastAtEnd: true });
  const [triedSaving, setTriedSaving] = useState(false);
  const disabled = locked;
  const memoryMode = draft.memory_mode ?? "custom";

  function submit(event: FormEvent) {
    event.preventDefault();
    setTriedSaving(true);
    const invalid = firstInvalidField(draft);
    if (invalid) {
      form.current?.querySelector<HTMLElement>(`[data-field="${invalid}"] input`)?.focus();
      return;
    }
    void action.run(saveIfDirty);
  }

  return (
    <div className="instance-settings">
      <nav className="form-sections" aria-label="Instance settings sections">
        <SectionButtons sections={SECTIONS} current={current} onShow={showSection} />
      </nav>
      <form
        ref={form}
        className="instance-settings-form"
        aria-label="Instance settings"
        noValidate
        data-tried={triedSaving || undefined}
        onSubmit={submit}
      >
        <ScrollArea className="instance-settings-scroll" viewportRef={scroller}>
          <GeneralSection disabled={disabled} />
          <Section id="memory" title="Memory">
            <MemoryControl
              mode={memoryMode}
              onModeChange={(memory_mode) => edit({ memory_mode })}
              minimumMb={draft.memory_min_mb}
              maximumMb={draft.memory_max_mb}
              onRangeChange={(memory_min_mb, memory_max_mb) => edit({ memory_min_mb, memory_max_mb })}
              recommendationMb={draft.recommended_memory_mb ?? null}
              modded={draft.loader.kind !== "vanilla"}
              disabled={disabled}
            />
          </Section>
          <Section id="window" title="Game window">
            <SwitchRow
              title="Override launcher defaults"
              checked={draft.window !== null}
              disabled={disabled}
              onChange={(on) => edit({ window: on ? DEFAULT_WINDOW : null })}
            />
            {draft.window && (
              <GameWindowControl value={draft.window} disabled={disabled} onChange={(window) => edit({ window })} />
            )}
          </Section>
          <JavaSection disabled={disabled} />
          <FilesSection disabled={disabled} onDelete={onDelete} />
        </ScrollArea>
        <footer className="save-bar">
          <span className="save-bar-status" role="status">
            {dirty && "Unsaved changes"}
          </span>
          <span className="save-bar-lock" role="status">
            {lockReason && (
              <>
                <ActionIcon name="lock" size={13} />
                {lockReason}
              </>
            )}
          </span>
          <Button disabled={!dirty || locked} onClick={revert}>
            Revert changes
          </Button>
          <Button type="submit" variant="primary" disabled={!dirty || locked || loaderChoicePending}>
            Save changes
          </Button>
        </footer>
      </form>
    </div>
  );
}
