import { act, renderHook } from "@testing-library/react";
import { expect, test } from "vitest";
import { useAnswer } from "./useAnswer";

/** A request whose answer the test gives when it likes. */
function pending() {
  const asked: { key: string; answer: (value: string) => void; fail: (reason: string) => void }[] = [];
  const load = (key: string) => () =>
    new Promise<string>((answer, fail) => asked.push({ key, answer, fail: (reason) => fail(new Error(reason)) }));
  return { asked, load };
}

test("an answer stands only for the key that asked it, and a retry asks again and waits for the new one", async () => {
  const { asked, load } = pending();
  const { result, rerender } = renderHook(({ key }) => useAnswer(load(key), key), { initialProps: { key: "a" } });
  expect(result.current).toMatchObject({ loading: true, value: undefined, error: undefined });

  // The answer for "a" arrives after "b" was asked for: it is dropped.
  rerender({ key: "b" });
  await act(async () => asked[0]!.answer("for a"));
  expect(result.current).toMatchObject({ loading: true, value: undefined });

  await act(async () => asked[1]!.fail("offline"));
  expect(result.current).toMatchObject({ loading: false, error: "offline", value: undefined });

  act(() => result.current.retry());
  expect(asked.map(({ key }) => key)).toEqual(["a", "b", "b"]);
  expect(result.current).toMatchObject({ loading: true, error: undefined });
  await act(async () => asked[2]!.answer("for b"));
  expect(result.current).toMatchObject({ loading: false, value: "for b", error: undefined });
});

test("without a request nothing is asked, and it stays loading", () => {
  const { result } = renderHook(() => useAnswer<string>(null, "none"));
  act(() => result.current.retry());
  expect(result.current).toMatchObject({ loading: true, value: undefined, error: undefined });
});
