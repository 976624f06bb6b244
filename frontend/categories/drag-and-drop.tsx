import { useDraggable, useDroppable } from "@dnd-kit/core";
import type { ComponentProps, ReactNode } from "react";
import { mergeClassNames } from "@/ui/merge-class-names";

/**
 * Makes its content draggable by pointer anywhere on it. The keyboard picks it up only while the
 * element itself has the focus, so Enter and Space still press the buttons inside it.
 */
export function DraggableItem({
  id,
  disabled = false,
  className,
  style,
  ...props
}: { id: string; disabled?: boolean } & ComponentProps<"div">) {
  const {
    attributes,
    listeners,
    setNodeRef,
    setActivatorNodeRef,
    transform,
    isDragging,
  } = useDraggable({ id, disabled });
  return (
    <div
      ref={(node) => {
        setNodeRef(node);
        setActivatorNodeRef(node);
      }}
      data-dragging={isDragging}
      {...attributes}
      {...listeners}
      style={{
        ...style,
        transform: transform
          ? `translate3d(${transform.x}px, ${transform.y}px, 0)`
          : undefined,
      }}
      className={mergeClassNames(
        "cursor-grab rounded-md outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50 data-[dragging=true]:relative data-[dragging=true]:z-10",
        className,
      )}
      {...props}
    />
  );
}

/** A drop target; `render` stands before the children and learns whether a drag hovers here. */
export function DroppableCategory({
  id,
  disabled,
  render,
  children,
}: {
  id: string;
  disabled: boolean;
  render: (isOver: boolean) => ReactNode;
  children?: ReactNode;
}) {
  const { setNodeRef, isOver } = useDroppable({ id, disabled });
  return (
    <div
      ref={setNodeRef}
      data-slot="category-block"
      data-over={isOver}
      className="flex flex-col rounded-md border border-transparent data-[over=true]:border-primary"
    >
      {render(isOver)}
      {children}
    </div>
  );
}
