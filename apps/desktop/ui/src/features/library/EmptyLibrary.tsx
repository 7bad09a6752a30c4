import { Link } from "@tanstack/react-router";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { ActionIcon } from "../../components/icons/ActionIcon";

/** The first thing a new player sees. */
export function EmptyLibrary({ onCreate }: { onCreate: () => void }) {
  return (
    <div className="library-hero">
      <EmptyState
        icon="cube"
        title="No instances yet"
        action={
          <>
            <Button variant="primary" onClick={onCreate}>
              <ActionIcon name="plus" />
              Create an instance
            </Button>
            <Link className="button" to="/discover">
              Discover modpacks
            </Link>
          </>
        }
      />
    </div>
  );
}
