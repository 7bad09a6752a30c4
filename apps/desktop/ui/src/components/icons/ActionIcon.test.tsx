import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { ActionIcon } from "./ActionIcon";

afterEach(cleanup);

test("every icon of a name gets its own shapes, without the drawing's title, and a new name replaces them", () => {
  const { container, rerender } = render(
    <>
      <ActionIcon name="more" />
      <ActionIcon name="more" />
      <ActionIcon name="play" />
    </>,
  );
  const [first, second, play] = [...container.querySelectorAll("svg")];
  expect(first!.childElementCount).toBeGreaterThan(0);
  expect(second!.innerHTML).toBe(first!.innerHTML);
  expect(play!.innerHTML).not.toBe(first!.innerHTML);
  expect(first!.firstElementChild!.namespaceURI).toBe("http://www.w3.org/2000/svg");
  expect(container.querySelector("title")).toBeNull();

  const playShapes = play!.innerHTML;
  rerender(
    <>
      <ActionIcon name="play" />
      <ActionIcon name="more" />
      <ActionIcon name="play" />
    </>,
  );
  expect(container.querySelector("svg")!.innerHTML).toBe(playShapes);
  expect(container.querySelectorAll("svg")[2]!.innerHTML).toBe(playShapes);
});
