import { Link } from "@tanstack/react-router";
import { EmptyState } from "../components/EmptyState";

export function NotFound() {
  return (
    <div className="panel page page-centered">
      <EmptyState
        icon="search"
        title="Page not found"
        description="The instance may have been removed, or the link is no longer available."
        action={
          <Link className="button" to="/">
            Back to your library
          </Link>
        }
      />
    </div>
  );
}
