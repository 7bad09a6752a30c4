// One project in the results: a row that opens the project, with its own install button.
import { useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { Button } from "../../components/Button";
import { ProviderBadge } from "../../components/icons/ProviderIcon";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { Tooltip } from "../../components/Tooltip";
import { compactNumber } from "../../lib/format";
import { relativeTime } from "../../lib/relativeTime";
import { alternatesOf, type Hit } from "../../stores/catalogue";
import { ProjectIcon } from "./ProjectIcon";
import { fittingTags, type RowTag } from "./discoverRows";

export type InstallState = "installable" | "installed" | "checking" | "working" | "none";

interface ResultRowProps {
  hit: Hit;
  tags: RowTag[];
  install: InstallState;
  onOpen: (hit: Hit, from: HTMLElement) => void;
  onInstall: (hit: Hit) => void;
}

function TagList({ tags }: { tags: RowTag[] }) {
  const list = useRef<HTMLUListElement>(null);
  const [shown, setShown] = useState(Math.min(tags.length, 4));

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const measure = () => {
      const items = [...element.querySelectorAll<HTMLElement>("[data-tag]")];
      const marker = element.querySelector<HTMLElement>("[data-measure-marker]")?.offsetWidth ?? 24;
      const gap = Number.parseFloat(getComputedStyle(element).columnGap) || 6;
      setShown(
        fittingTags(
          items.map((item) => item.offsetWidth),
          element.clientWidth,
          gap,
          marker,
        ),
      );
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [tags]);

  const rest = tags.slice(shown);
  return (
    <ul ref={list} className="result-tags plain-list" aria-label="Tags">
      {tags.map((tag, index) => (
        <li
          key={tag.key}
          className="tag"
          data-tag
          data-overflow={index >= shown || undefined}
          aria-hidden={index >= shown || undefined}
        >
          {tag.loader ? (
            <LoaderIcon loader={tag.key as "fabric"} size={12} />
          ) : (
            tag.icon && <CategoryIcon svg={tag.icon} />
          )}
          {tag.title}
        </li>
      ))}
      <li className="tag tag-more" data-measure-marker data-overflow aria-hidden>
        +{tags.length}
      </li>
      {rest.length > 0 && (
        <li>
          <Tooltip content={rest.map((tag) => tag.title).join(", ")}>
            <span className="tag tag-more" tabIndex={0}>
              +{rest.length}
            </span>
          </Tooltip>
        </li>
      )}
    </ul>
  );
}

/**
 * Category icons arrive as SVG text from the catalogues. As a mask image the drawing takes the text colour and can run
 * nothing, which markup placed into the page could.
 */
export function CategoryIcon({ svg }: { svg: string }) {
  const image = `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
  return <span className="category-icon" aria-hidden style={{ maskImage: image, WebkitMaskImage: image }} />;
}

export function InstallButton({ state, onInstall }: { state: InstallState; onInstall: () => void }) {
  if (state === "none") return null;
  if (state === "installed")
    return (
      <Button className="install-button" disabled data-installed>
        ✓ Installed
      </Button>
    );
  if (state === "checking")
    return <Button className="install-button" disabled aria-label="Checking installed content" data-checking />;
  return (
    <Button className="install-button" variant="primary" disabled={state === "working"} onClick={onInstall}>
      {state === "working" ? "Installing…" : "Install"}
    </Button>
  );
}

export function ResultRow({ hit, tags, install, onOpen, onInstall }: ResultRowProps) {
  const updated = new Date(hit.date_modified);
  function openFromRow(event: MouseEvent<HTMLLIElement>) {
    if ((event.target as HTMLElement).closest("button, a, [tabindex]")) return;
    if (getSelection()?.toString()) return;
    const title = event.currentTarget.querySelector<HTMLElement>(".result-title");
    if (title) onOpen(hit, title);
  }
  return (
    <li className="result-row" onClick={openFromRow}>
      <ProjectIcon hit={hit} />
      <div className="result-main">
        <div className="result-heading">
          <button
            type="button"
            className="result-title"
            data-project={hit.project_id}
            onClick={(event) => onOpen(hit, event.currentTarget)}
          >
            {hit.title}
          </button>
          <span className="result-author">by {hit.author}</span>
          <span className="result-providers">
            {alternatesOf(hit).map((side) => (
              <ProviderBadge key={side.provider} provider={side.provider} />
            ))}
          </span>
        </div>
        <p className="result-description">{hit.description}</p>
        <TagList tags={tags} />
      </div>
      <div className="result-side">
        <InstallButton state={install} onInstall={() => onInstall(hit)} />
        <dl className="result-figures">
          <dt className="sr-only">Downloads</dt>
          <dd>
            <span aria-hidden>{compactNumber(hit.downloads)}</span>
            <span className="sr-only">{hit.downloads} downloads</span>
          </dd>
          {!hit.project_id.startsWith("cf:") && (
            <>
              <dt className="sr-only">Followers</dt>
              <dd>♡ {compactNumber(hit.follows)}</dd>
            </>
          )}
          <dt className="sr-only result-updated">Updated</dt>
          <dd className="result-updated">
            <Tooltip content={`Updated ${updated.toLocaleString()}`}>
              <span tabIndex={0}>{relativeTime(hit.date_modified, Date.now(), true)}</span>
            </Tooltip>
          </dd>
        </dl>
      </div>
    </li>
  );
}
