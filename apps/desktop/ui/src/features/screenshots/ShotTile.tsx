// A screenshot in the gallery's grid: its preview, where it was taken and when, and a way to throw it away.
import { memo } from "react";
import { IconButton } from "../../components/Button";
import { InstanceMark } from "../../components/Artwork";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AssetIcon } from "../../components/icons/AssetIcon";
import type { Shot } from "./gallery";
import { ShotPicture } from "./ShotPicture";

export function ShotInstanceMark({ icon }: { icon?: string | null }) {
  return (
    <InstanceMark className="shot-instance-art" aria-hidden src={icon} glyph={<AssetIcon asset="image" size={12} />} />
  );
}

interface ShotTileProps {
  shot: Shot;
  icon?: string | null;
  /** Under a heading that already names the day. */
  onlyTime: boolean;
  onOpen: (shot: Shot) => void;
  onDelete: (shot: Shot) => void;
}

/** The inside of a grid's tile. Kept from redrawing while the listing refreshes: only tiles that come or go render. */
export const ShotTile = memo(function ShotTile({ shot, icon, onlyTime, onOpen, onDelete }: ShotTileProps) {
  const from = `${shot.filename} from ${shot.instanceName}`;
  return (
    <>
      <button
        type="button"
        className="card-button shot-open"
        data-shot={shot.id}
        aria-label={`View ${from}`}
        onClick={() => onOpen(shot)}
      >
        <span className="shot-frame">
          <ShotPicture shot={shot} />
        </span>
        <span className="shot-caption">
          <span className="shot-instance">
            <ShotInstanceMark icon={icon} />
            <span className="truncate">{shot.instanceName}</span>
          </span>
          <span className="shot-when">{onlyTime ? shot.time : `${shot.dayLabel} · ${shot.time}`}</span>
        </span>
      </button>
      <IconButton
        className="shot-delete"
        aria-label={`Delete ${from}`}
        tooltip="Delete screenshot"
        onClick={() => onDelete(shot)}
      >
        <ActionIcon name="delete" />
      </IconButton>
    </>
  );
});
