// Searches the library from any screen; Ctrl+K opens it.
import { useNavigate, useRouter } from "@tanstack/react-router";
import { useEffect, useRef, useState, type SubmitEvent } from "react";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { TextField } from "../../components/forms/TextField";
import { onPageEvent } from "../../lib/pageEvents";
import { librarySearch } from "../routeSearch";

export function InstanceSearchDialog() {
  const router = useRouter();
  const navigate = useNavigate();
  const field = useRef<HTMLInputElement>(null);
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");

  useEffect(() => {
    function show() {
      const { pathname, search } = router.state.location;
      if (pathname === "/") setText(librarySearch(search).q ?? "");
      setOpen(true);
    }

    function showOnShortcut(event: KeyboardEvent) {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== "k") return;
      event.preventDefault();
      show();
    }

    const stopListening = onPageEvent("velmor-search", show);
    window.addEventListener("keydown", showOnShortcut);
    return () => {
      stopListening();
      window.removeEventListener("keydown", showOnShortcut);
    };
  }, [router]);

  function submit(event: SubmitEvent) {
    event.preventDefault();
    void navigate({ to: "/", search: { q: text.trim() || undefined } });
    setOpen(false);
  }

  return (
    <DialogFrame open={open} title="Search instances" initialFocusRef={field} onClose={() => setOpen(false)}>
      <form onSubmit={submit}>
        <TextField
          ref={field}
          label="Search your instances"
          placeholder="Name, version, or loader"
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
        <div className="dialog-actions">
          <Button variant="primary" type="submit">
            Search
          </Button>
        </div>
      </form>
    </DialogFrame>
  );
}
