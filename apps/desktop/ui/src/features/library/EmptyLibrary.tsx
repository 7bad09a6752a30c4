import { Link } from "@tanstack/react-router";
import scene from "../../assets/backgrounds/mountains.svg?raw";
import { Button } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { ActionIcon } from "../../components/icons/ActionIcon";

/** The scene is drawn into the page rather than painted as a background, so that its shapes are elements with places. */
function drawScene(holder: HTMLDivElement | null) {
  if (!holder) return;
  const template = document.createElement("template");
  template.innerHTML = scene;
  const drawing = template.content.querySelector("svg");
  if (!drawing) return;
  // As a background would be covered and set at the bottom: what a wide hero cuts off is sky.
  drawing.setAttribute("preserveAspectRatio", "xMidYMax slice");
  holder.replaceChildren(drawing);
}

/** The first thing a new player sees. */
export function EmptyLibrary({ onCreate }: { onCreate: () => void }) {
  return (
    <div className="library-hero">
      <div className="library-hero-scene" ref={drawScene} aria-hidden />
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
