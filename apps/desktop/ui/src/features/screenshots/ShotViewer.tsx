// One screenshot at full size, with its neighbours in a filmstrip below.
import type { RefObject } from "react";
import { IconButton } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { Tooltip } from "../../components/Tooltip";
import type { Shot } from "./gallery";
import { ShotPicture } from "./ShotPicture";
import { ShotInstanceMark } from "./ShotTile";

interface ShotViewerProps {
  shot?: Shot;
  /** The address names a shot that the listing does not hold. */
  missing: boolean;
  /** -1 when the search hides the shot. */
  position: number;
  order: Shot[];
  strip: Shot[];
  icon?: string | null;
  backRef: RefObject<HTMLButtonElement | null>;
  onBack: () => void;
  onStep: (offset: number) => void;
  onShow: (shot: Shot) => void;
  onDelete: (shot: Shot) => void;
}

export function ShotViewer({ shot, missing, position, order, strip, icon, backRef, ...actions }: ShotViewerProps) {
  const counted = position >= 0 && order.length > 1;
  return (
    <div className="shot-viewer">
      <header className="shot-viewer-bar">
        <IconButton ref={backRef} aria-label="Back to screenshots" tooltip onClick={actions.onBack}>
          <ActionIcon name="back" />
        </IconButton>
        {shot && (
          <div className="shot-viewer-heading">
            <Tooltip content={shot.filename}>
              <h2 className="truncate" tabIndex={-1}>
                {shot.title}
              </h2>
            </Tooltip>
            <p className="shot-byline">
              <ShotInstanceMark icon={icon} />
              <span className="truncate">{shot.instanceName}</span>
              <span aria-hidden>·</span>
              <span>{shot.timestampName ? shot.time : `${shot.day} · ${shot.time}`}</span>
            </p>
          </div>
        )}
        {counted && (
          <span className="shot-position" aria-label={`Screenshot ${position + 1} of ${order.length}`}>
            {position + 1} / {order.length}
          </span>
        )}
        {shot && !missing && (
          <IconButton aria-label="Delete screenshot" tooltip onClick={() => actions.onDelete(shot)}>
            <ActionIcon name="delete" />
          </IconButton>
        )}
      </header>

      <div className="shot-stage">
        {missing ? (
          <p className="shot-missing" role="status">
            <AssetIcon asset="image" size={22} />
            Screenshot unavailable
          </p>
        ) : (
          shot && <ShotPicture shot={shot} view="full" />
        )}
      </div>

      {counted && (
        <nav className="shot-filmstrip" aria-label="Browse screenshots">
          <IconButton
            aria-label="Previous screenshot"
            tooltip
            disabled={position === 0}
            onClick={() => actions.onStep(-1)}
          >
            <ActionIcon name="chevronLeft" />
          </IconButton>
          <ul className="plain-list">
            {strip.map((other) => (
              <li key={other.id}>
                <button
                  type="button"
                  className="shot-strip-item"
                  aria-label={`Show ${other.filename} from ${other.instanceName}`}
                  aria-current={other.id === shot?.id || undefined}
                  onClick={() => actions.onShow(other)}
                >
                  <ShotPicture shot={other} />
                </button>
              </li>
            ))}
          </ul>
          <IconButton
            aria-label="Next screenshot"
            tooltip
            disabled={position === order.length - 1}
            onClick={() => actions.onStep(1)}
          >
            <ActionIcon name="chevronRight" />
          </IconButton>
        </nav>
      )}
    </div>
  );
}
