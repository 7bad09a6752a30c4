// The row's version button: an update when one is known, otherwise the way to another version.
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { RowTip } from "./RowTip";

export function VersionButton({
  update,
  blocked,
  disabled,
  onClick,
}: {
  update?: string;
  blocked?: string;
  disabled: boolean;
  onClick: () => void;
}) {
  const label = blocked ?? (update ? `Update available · ${update}` : "Change version");
  return (
    <RowTip.Trigger content={label}>
      <Button
        variant="text"
        className="version-button"
        data-update={update ? true : undefined}
        aria-label={label}
        disabled={disabled || blocked !== undefined}
        onClick={onClick}
      >
        <ActionIcon name={update ? "download" : "history"} />
      </Button>
    </RowTip.Trigger>
  );
}
