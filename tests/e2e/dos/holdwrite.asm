; A game at work, as a DOS program: opens GAME.DAT and SHIP.DAT read/write
; (deny none, as the game keeps them open), waits about 8 seconds, then
; writes "DOS!!" at offset 0 of GAME.DAT and at offset 246 of SHIP.DAT (the
; second ship record), and closes both.  Exit code 0, or 1 when an open or a
; write failed.  Assemble with: nasm -f bin holdwrite.asm -o HOLDWRIT.COM
org 100h
  mov dx, game_name
  call open_rw
  mov [game_handle], ax
  mov dx, ship_name
  call open_rw
  mov [ship_handle], ax

  mov ah, 0                    ; BIOS tick count, 18.2 ticks a second
  int 1Ah
  mov si, dx
wait_loop:
  mov ah, 0
  int 1Ah
  mov ax, dx
  sub ax, si
  cmp ax, 146                  ; about 8 seconds
  jb wait_loop

  mov bx, [game_handle]
  xor dx, dx
  call write_at
  mov bx, [ship_handle]
  mov dx, 246
  call write_at

  mov bx, [game_handle]
  mov ah, 3Eh
  int 21h
  mov bx, [ship_handle]
  mov ah, 3Eh
  int 21h
  mov ax, 4C00h
  int 21h

; dx: name.  Returns the handle in ax.
open_rw:
  mov ax, 3D42h                ; open, read/write, deny none
  int 21h
  jc fail
  ret

; bx: handle, dx: offset (below 64 KB).  Writes the five bytes there.
write_at:
  mov ax, 4200h
  xor cx, cx
  int 21h
  jc fail
  mov ah, 40h
  mov cx, 5
  mov dx, bytes
  int 21h
  jc fail
  cmp ax, 5
  jne fail
  ret

fail:
  mov ax, 4C01h
  int 21h

game_name db 'GAME.DAT', 0
ship_name db 'SHIP.DAT', 0
bytes db 'DOS!!'
game_handle dw 0
ship_handle dw 0
