import { useCanGoBack, useLocation, useRouter } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { IconButton } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { useOpenProject } from "./useOpenProject";

/** The browser does not tell whether there is a way forward, so the furthest entry reached is tracked here. */
function useCanGoForward(): boolean {
  const { history } = useRouter();
  const current = useLocation({ select: ({ state }) => state.__TSR_index });
  const [furthest, setFurthest] = useState(current);
  useEffect(() => {
    return history.subscribe(({ action, location }) => {
      const reached = location.state.__TSR_index;
      setFurthest((held) => (action.type === "PUSH" ? reached : Math.max(held, reached)));
    });
  }, [history]);
  return current < furthest;
}

export function HistoryButtons() {
  const { history } = useRouter();
  const canGoBack = useCanGoBack();
  const canGoForward = useCanGoForward();
  const project = useOpenProject();
  return (
    <div className="history-buttons">
      <IconButton
        aria-label="Go back"
        tooltip
        disabled={!canGoBack && !project}
        onClick={() => (canGoBack ? history.back() : project?.backToResults())}
      >
        <ActionIcon name="back" />
      </IconButton>
      <IconButton aria-label="Go forward" tooltip disabled={!canGoForward} onClick={() => history.forward()}>
        <ActionIcon name="forward" />
      </IconButton>
    </div>
  );
}
