import { memo } from "react";
import type { Instance } from "../../bridge";
import { InstanceIcon } from "../../components/Artwork";
import { Button } from "../../components/Button";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { PackProgressBar } from "../activity/PackProgressBar";
import { InstanceActionsMenu } from "../instance-actions/InstanceActionsMenu";
import type { LibraryEntry } from "./libraryEntries";

interface InstanceTileProps extends LibraryEntry {
  instance?: Instance;
  onOpen: (id: string) => void;
  /** The part of the tile that picks it up on the group board. */
  handleRef?: (element: Element | null) => void;
}

/** Takes its entry field by field, so that the progress of one install does not render all the other tiles again. */
export const InstanceTile = memo(function InstanceTile({
  id,
  icon,
  name,
  description,
  loader,
  progress,
  paused,
  instance,
  onOpen,
  handleRef,
}: InstanceTileProps) {
  const open = () => onOpen(id);
  return (
    <InstanceActionsMenu instance={instance} name={name} triggerClassName="instance-tile-action" onManage={open}>
      {(trigger, handlers) => (
        <div className="instance-tile" data-installing={progress ? "" : undefined} {...handlers}>
          <Button ref={handleRef} variant="bare" className="instance-tile-open" onClick={open}>
            <span className="instance-tile-art">
              <InstanceIcon id={id} src={icon} />
              {progress && (
                <span className="instance-tile-transfer" aria-hidden>
                  {Math.floor((100 * progress.value) / progress.max)}%
                  <PackProgressBar meter={progress} paused={paused} />
                </span>
              )}
            </span>
            <strong className="truncate">{name}</strong>
            {progress && <span className="sr-only">{progress.label}</span>}
            <small>
              {loader && <LoaderIcon loader={loader} size={13} />}
              <span className={progress ? "instance-tile-status" : "truncate"}>{description}</span>
            </small>
          </Button>
          {trigger}
        </div>
      )}
    </InstanceActionsMenu>
  );
});
