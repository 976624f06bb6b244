import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import "@/ui/test-dom";
import { CategoryIcon } from "./category-icon";

describe("CategoryIcon", () => {
  it("shows the first letter of a name without icon, upper-cased", () => {
    const { container } = render(
      <CategoryIcon
        category={{ name: "groceries", icon: null }}
        className="ml-2"
      />,
    );
    const box = container.firstElementChild as HTMLElement;
    expect(box.textContent).toBe("G");
    expect(box.className).toContain("ml-2");
  });

  it("shows an icon, SVG too, as an image source inside the square, never as markup", () => {
    const svg = `data:image/svg+xml;base64,${btoa('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>')}`;
    const { container } = render(
      <CategoryIcon category={{ name: "Rent", icon: svg }} />,
    );
    const image = container.querySelector("img");
    expect(image?.getAttribute("src")).toBe(svg);
    expect(image?.className).toMatch(/\bsize-8\b/);
    expect(image?.className).toMatch(/\bobject-contain\b/);
    expect(container.querySelector("svg, script")).toBeNull();
  });

  it.each([
    ["an empty file's data URL", "data:"],
    ["a payload that is not Base64", "data:image/png;base64,@@@@"],
    ["no payload", "data:image/png;base64,"],
    ["no Base64 marker", "data:image/png,AAAA"],
    ["text that is no data URL", "groceries.png"],
  ])("shows the letter for %s", (_, icon) => {
    const { container } = render(
      <CategoryIcon category={{ name: "rent", icon }} />,
    );
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe("R");
  });

  it("shows the letter when the web view cannot draw a decodable icon", () => {
    const { container } = render(
      <CategoryIcon
        category={{ name: "rent", icon: "data:image/png;base64,AAAA" }}
      />,
    );
    fireEvent.error(container.querySelector("img")!);
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe("R");
  });
});
