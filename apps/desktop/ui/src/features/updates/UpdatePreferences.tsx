// The update channel and the automatic-download switch of the launcher settings, on the form's working record.
import type { Settings, UpdateChannel } from "../../bridge";
import { SelectControl } from "../../components/forms/SelectControl";
import { SettingRow } from "../../components/forms/SettingRow";
import { SwitchRow } from "../../components/forms/SettingsSwitch";
import { useLauncher } from "../../stores";
import { updateChannelOptions } from "./updatePanel";

interface UpdatePreferencesProps {
  saved: Settings;
  working: Settings;
  disabled?: boolean;
  onChange: (change: Partial<Settings>) => void;
}

export function UpdatePreferences({ saved, working, disabled = false, onChange }: UpdatePreferencesProps) {
  const developmentAllowed = useLauncher(({ updates }) => updates.developmentAllowed);
  return (
    <>
      <SettingRow title="Update channel">
        <SelectControl<UpdateChannel>
          label="Update channel"
          value={working.updateChannel}
          options={updateChannelOptions(saved.updateChannel, developmentAllowed)}
          disabled={disabled}
          onChange={(updateChannel) => onChange({ updateChannel })}
        />
      </SettingRow>
      <SwitchRow
        title="Automatically download updates"
        checked={working.automaticUpdateDownloads}
        disabled={disabled}
        onChange={(automaticUpdateDownloads) => onChange({ automaticUpdateDownloads })}
      />
    </>
  );
}
